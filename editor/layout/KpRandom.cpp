#include "KpRandom.h"

#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <optional>

namespace fun_040904 {

namespace {

struct State
{
    std::optional<QRandomGenerator> generator;
    QList<double> script;
};

State& state()
{
    static State s;
    return s;
}

QRandomGenerator& generator()
{
    State& s = state();
    if (!s.generator)
        s.generator.emplace(QRandomGenerator::system()->generate());
    return *s.generator;
}

} // namespace

double KpRandom::draw()
{
    State& s = state();
    if (!s.script.isEmpty()) {
        const double value = s.script.takeFirst();
        if (!(value >= 0.0))
            return 0.0;
        return std::min(value, std::nextafter(1.0, 0.0));
    }
    return generator().generateDouble();
}

void KpRandom::setSeed(quint32 seed)
{
    State& s = state();
    s.script.clear();
    s.generator.emplace(seed);
}

void KpRandom::setScript(const QList<double>& draws)
{
    state().script = draws;
}

int KpRandom::scriptedLeft()
{
    return state().script.size();
}

} // namespace fun_040904
