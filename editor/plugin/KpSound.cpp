/*
 * Holds at most one sound player in a state shared by all static methods, and passes each effect
 * request through the same steps. A request first needs the host's sound setting, then is dropped
 * while the kept player is still running. Otherwise the kept player plays again when the file is
 * the same, or makes way for a new one when it differs. The player comes from the installed
 * factory, or from the built-in class when that is empty.
 */
#include "KpSound.h"

#include <QtCore/QUrl>

#ifdef KP_HAVE_MULTIMEDIA
#include <QtMultimedia/QSoundEffect>
#endif

#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"

namespace fun_040904 {

namespace {

#ifdef KP_HAVE_MULTIMEDIA
class KpSoundEffectPlayer : public KpSoundPlayer
{
public:
    explicit KpSoundEffectPlayer(const QString& path)
    {
        myEffect.setSource(QUrl::fromLocalFile(path));
    }
    void play() override
    {
        myStarted = true;
        myEffect.play();
    }
    void stop() override { myEffect.stop(); }
    // Before play() the player counts as unfinished, although nothing is sounding yet.
    bool isFinished() const override { return myStarted && !myEffect.isPlaying(); }

private:
    QSoundEffect myEffect;
    bool myStarted = false;
};
#else
// Without a sound library nothing is heard; the effect counts as finished at once.
class KpSoundEffectPlayer : public KpSoundPlayer
{
public:
    explicit KpSoundEffectPlayer(const QString&) {}
    void play() override {}
    void stop() override {}
    bool isFinished() const override { return true; }
};
#endif

struct SoundState
{
    KpSound::PlayerFactory factory;
    std::unique_ptr<KpSoundPlayer> player;
    QString file;
};

SoundState& state()
{
    static SoundState s;
    return s;
}

} // namespace

bool KpSound::useSound()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    return host && host->soundEffects();
}

void KpSound::startSound(const QString& name, bool)
{
    // This also guards the lumoraInterface() call below, since useSound() is true only with a
    // host.
    if (!useSound())
        return;
    SoundState& s = state();
    if (s.player && !s.player->isFinished())
        return;
    const QString folder = KpProductPluginFacade::lumoraInterface()->resourceDir(
        QStringLiteral("../../shared/Resources/sounds"));
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".wav");
    // A finished sound of another effect is replaced, so that every effect sounds as itself.
    if (!s.player || s.file != file) {
        s.player.reset();
        s.player = s.factory ? s.factory(file) : std::make_unique<KpSoundEffectPlayer>(file);
        // A factory may return null; the name then stays empty, so currentFile() names no sound
        // that isn't kept, and the next request tries the factory again.
        s.file = s.player ? file : QString();
    }
    if (s.player)
        s.player->play();
}

void KpSound::pageTurn() { startSound(QStringLiteral("page_turn"), false); }
void KpSound::startMove() { startSound(QStringLiteral("move"), true); }
void KpSound::startRotate() { startSound(QStringLiteral("rotate"), true); }
void KpSound::startResize() { startSound(QStringLiteral("resize"), true); }

void KpSound::stop()
{
    SoundState& s = state();
    if (!s.player)
        return;
    s.player->stop();
    // Dropping the player makes the next start of the same effect build a new one.
    s.player.reset();
    s.file.clear();
}

void KpSound::setPlayerFactory(PlayerFactory factory)
{
    state().factory = std::move(factory);
}

QString KpSound::currentFile()
{
    return state().file;
}

} // namespace fun_040904
