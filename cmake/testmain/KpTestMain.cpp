// main() of the test programs: runs the one test whose name ends the name the program was
// started under (build/tests/<area>_tst_x is a hard link to the area's program), so that every
// test keeps its own program path, its own process and its own command line (-functions, test
// function names, -o ...).  Every run gets a home of its own (OwnHome).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// A fresh, empty home folder (with its settings, data, cache and runtime folders) for one run of
// a test program, made before the application object exists and removed when the run ends, so
// that no test reads what another run left in the user's home or data folder, and none leaves
// anything there, however the program is started (by CTest or by hand).
class OwnHome
{
public:
    OwnHome()
    {
        // A test program started by a running test (a child it runs with an environment of its
        // own) keeps the home its parent gave it.
        if (const char* given = std::getenv("KP_TEST_OWN_HOME"); given && *given)
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kptest-home.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp: no home of its own for the test");
            std::exit(2);
        }
        folder = pattern;
        owner = getpid();
        const std::string home = folder + "/home";
        const std::string runtime = folder + "/run";
        std::error_code error;
        std::filesystem::create_directories(home + "/.config", error);
        std::filesystem::create_directories(runtime, error);
        chmod(runtime.c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("KP_TEST_OWN_HOME", folder.c_str(), 1);
    }
    ~OwnHome()
    {
        // A child the test forked that returns through main() leaves the home to its parent.
        if (owner == 0 || getpid() != owner)
            return;
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

private:
    std::string folder;
    pid_t owner = 0;
};

} // namespace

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
    if (chosen) {
        const OwnHome home;
        return chosen(argc, argv);
    }
    std::fprintf(stderr, "%s: start this program under the name of one of its tests:\n", self.c_str());
    for (const auto& [name, entry] : KpTestRegistry::entries())
        std::fprintf(stderr, "  <area>_%s\n", name.c_str());
    return 2;
}
