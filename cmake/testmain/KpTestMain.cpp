// main() of the test programs: runs the one test whose name ends the name the program was
// started under (build/tests/<area>_tst_x is a hard link to the area's program), so that every
// test keeps its own program path, its own process and its own command line (-functions, test
// function names, -o ...).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace KpTestRegistry {
using Entry = int (*)(int argc, char* argv[]);

static std::map<std::string, Entry>& entries()
{
    static std::map<std::string, Entry> map;
    return map;
}

bool add(const char* file, Entry entry)
{
    std::string name(file);
    const std::string::size_type slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (!entries().emplace(name, entry).second) {
        std::fprintf(stderr, "Two tests named %s in one test program\n", name.c_str());
        std::abort();
    }
    return true;
}
}

int main(int argc, char* argv[])
{
    std::string self(argc > 0 ? argv[0] : "");
    const std::string::size_type slash = self.find_last_of('/');
    if (slash != std::string::npos)
        self.erase(0, slash + 1);
    // The longest name that ends the program's name (<area>_tst_a_b is tst_a_b, not tst_b).
    KpTestRegistry::Entry chosen = nullptr;
    std::string::size_type chosenLength = 0;
    for (const auto& [name, entry] : KpTestRegistry::entries()) {
        const std::string suffix = "_" + name;
        const bool matches = self == name
            || (self.size() > suffix.size()
                && self.compare(self.size() - suffix.size(), suffix.size(), suffix) == 0);
        if (matches && name.size() > chosenLength) {
            chosen = entry;
            chosenLength = name.size();
        }
    }
    // A program of one test (kp_add_test) runs it under any name.
    if (!chosen && KpTestRegistry::entries().size() == 1)
        chosen = KpTestRegistry::entries().begin()->second;
    if (chosen)
        return chosen(argc, argv);
    std::fprintf(stderr, "%s: start this program under the name of one of its tests:\n", self.c_str());
    for (const auto& [name, entry] : KpTestRegistry::entries())
        std::fprintf(stderr, "  <area>_%s\n", name.c_str());
    return 2;
}
