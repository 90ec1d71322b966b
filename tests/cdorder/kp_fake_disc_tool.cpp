// A stand-in for the disc tools in tests.  It tells its role by its arguments ("-s -k <dir>":
// the folder sizer, "-as mkisofs": the image builder, "-as cdrecord": the writer, "-devices":
// the drive lister) and follows the script of that role from the environment:
//   KP_FAKE_DU, KP_FAKE_BUILD, KP_FAKE_BURN, KP_FAKE_DEVICES
// Steps are separated by "|": "print:<text>" (one line), "printcr:<text>" (ended by a
// carriage return), "write:<bytes>" (the builder's image file grows to that size),
// "sleep:<ms>", "exit:<code>", "crash".  Without a script a role prints nothing and ends
// with 0 (the sizer prints "8<tab><dir>", the builder writes 4096 bytes).
// Every call is appended to the file KP_FAKE_LOG: the arguments, one per line, then "--".
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

void growFile(const std::string& path, long long bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.seekp(0, std::ios::end);
    long long have = static_cast<long long>(out.tellp());
    const std::string block(4096, 'x');
    while (have < bytes) {
        const long long n = std::min<long long>(bytes - have, static_cast<long long>(block.size()));
        out.write(block.data(), n);
        have += n;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const char* log = std::getenv("KP_FAKE_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (const std::string& arg : args)
            out << arg << '\n';
        out << "--\n";
    }

    std::string role;
    std::string image;
    std::string folder;
    if (args.size() >= 3 && args[0] == "-s" && args[1] == "-k") {
        role = "KP_FAKE_DU";
        folder = args[2];
    } else if (args.size() >= 2 && args[0] == "-as" && args[1] == "mkisofs") {
        role = "KP_FAKE_BUILD";
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "-o")
                image = args[i + 1];
    } else if (args.size() >= 2 && args[0] == "-as" && args[1] == "cdrecord") {
        role = "KP_FAKE_BURN";
    } else if (!args.empty() && args[0] == "-devices") {
        role = "KP_FAKE_DEVICES";
    } else {
        std::fprintf(stderr, "kp_fake_disc_tool: unknown call\n");
        return 2;
    }

    const char* script = std::getenv(role.c_str());
    if (!script) {
        if (role == "KP_FAKE_DU")
            std::printf("8\t%s\n", folder.c_str());
        else if (role == "KP_FAKE_BUILD" && !image.empty())
            growFile(image, 4096);
        return 0;
    }
    for (const std::string& step : split(script, '|')) {
        const std::string::size_type colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string value = colon == std::string::npos ? std::string() : step.substr(colon + 1);
        if (verb == "print") {
            std::printf("%s\n", value.c_str());
            std::fflush(stdout);
        } else if (verb == "printcr") {
            std::printf("%s\r", value.c_str());
            std::fflush(stdout);
        } else if (verb == "write") {
            if (!image.empty())
                growFile(image, std::atoll(value.c_str()));
        } else if (verb == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
        } else if (verb == "exit") {
            return std::atoi(value.c_str());
        } else if (verb == "crash") {
            std::fflush(stdout);
            std::signal(SIGABRT, SIG_DFL);
            std::abort();
        }
    }
    return 0;
}
