// The layers of the toolkit, and the check that the code keeps to them.
//
// LAYERS is the architecture in one table: each module (a top-level folder
// with its own build target) and the modules whose headers it may include,
// bottom to top. A module may name only modules listed above it, so the
// table cannot hold a cycle. The tests read every #include of every module
// folder and every module's link line, and fail on an edge the table does
// not allow, and on a system header outside the platform. Adding an edge:
// add it here, in the same commit, and say why.
//
// Within the modules, the public headers are the ones the package's header
// (vesatk/toolkit.h) includes and installs: they include only each other,
// and the demonstration and the examples need nothing beyond them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    const char* module;
    std::vector<std::string> mayInclude;
    const char* why;
};

// clang-format off
const Layer LAYERS[] = {
    {"guest",    {},
     "byte layouts shared by the toolkit and the emulated PC: little-endian words, the VBE blocks"},
    {"platform", {"guest"},
     "the emulated PC (devices, firmware services, console) and its hosts (the window host on SDL2, and on "
     "Xlib for what SDL leaves undone under X; the browser host on emscripten; the window and headless hosts "
     "write PNG pictures through libpng, which the devices never link); knows nothing of the toolkit"},
    {"kernel",   {"platform", "guest"},
     "draws into the banked frame buffer through the VBE window, the ports and the BIOS fonts"},
    {"mouse",    {"platform", "guest"},
     "keeps the words the mouse driver's handler stores; below the mode set, which installs the handler"},
    {"svga",     {"kernel", "mouse", "platform", "guest"},
     "finds and sets a VESA mode: fills the kernel's state, installs the mouse handler"},
    {"pointer",  {"kernel", "mouse", "platform", "guest"},
     "draws the software pointer where the mouse words say, and shows pages (handing the pointer over)"},
    {"xms",      {"platform", "guest"},
     "the XMS driver interface: blocks, byte copies and moves, a store of its own without a driver"},
    {"slots",    {"xms", "kernel", "platform", "guest"},
     "image slots: screen rectangles moved between the kernel's window and XMS blocks"},
    {"memo",     {"xms", "guest"},
     "the line-text store, kept in extended memory (bytes only: the driver interface, not the kernel)"},
    {"export",   {"kernel", "platform", "guest"},
     "writes the screen as a bitmap file: the kernel's pixel format and pixels read back, the file"},
    {"core",     {"memo", "mouse", "pointer", "platform", "guest"},
     "objects, forms, input posting and the dispatcher; paints no object (gfx paints what core marks), but "
     "PollInput moves the pointer (RefreshCursor) once a pass, so that it follows the mouse between paints"},
    {"gfx",      {"core", "kernel", "memo", "xms", "slots", "pointer", "mouse", "guest"},
     "primitives, the painter of the object tree, the move and resize outline"},
    {"program",  {"core", "gfx", "svga", "kernel", "pointer", "xms", "platform"},
     "what every program starts with, the same in each: the depth and screen-size numbers of its command line, "
     "an argument quoted for an error line, the standard settings, and the graphics start-up (the mode, its "
     "colours, extended memory, the pointer, the outline loops)"},
    {"demo",     {"program", "core", "gfx", "svga", "kernel", "pointer", "mouse", "memo", "xms", "export", "platform",
                  "guest"},
     "the demonstration program: start-up, objects, main loop"},
    {"vesatk",   {"program", "core", "gfx", "svga", "kernel", "pointer", "mouse", "memo", "xms", "slots", "export",
                  "platform", "guest"},
     "the package: vesatk/toolkit.h brings in the public headers of every module below the demonstration"},
    {"apps",     {"vesatk"},
     "programs on the toolkit, as programs outside the tree would be: the package's header and targets only"},
};
// clang-format on

// Top-level folders that are not modules of the program. The examples are
// programs outside the tree's build, built against the installed package
// (tests/package); what they may include is checked below all the same.
const std::set<std::string> NOT_MODULES = {"tests", "bench", "tools", "scripts", "build", "examples"};

const fs::path SOURCE_DIR = TOOLKIT_SOURCE_DIR;

const Layer* LayerOf(const std::string& module) {
    for (const Layer& layer : LAYERS) {
        if (module == layer.module) return &layer;
    }
    return nullptr;
}

bool Allowed(const std::string& from, const std::string& to) {
    if (from == to) return true;
    const Layer* layer = LayerOf(from);
    return layer && std::ranges::find(layer->mayInclude, to) != layer->mayInclude.end();
}

// Every folder at the top of the tree that holds a build of its own.
std::vector<std::string> ModuleFolders() {
    std::vector<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name.starts_with(".") || NOT_MODULES.contains(name) ||
            name.starts_with("build"))
            continue;
        if (fs::exists(entry.path() / "CMakeLists.txt")) folders.push_back(name);
    }
    std::ranges::sort(folders);
    return folders;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Include {
    std::string file;  // relative to the source tree
    int line;
    std::string target;  // what stands between the quotes or angle brackets
    bool quoted;
};

// Every #include of one source file (a path in the source tree).
void AddIncludesOfFile(const fs::path& file, std::vector<Include>& found) {
    std::istringstream lines(ReadFile(SOURCE_DIR / file));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#') continue;
        const size_t word = line.find_first_not_of(" \t", hash + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
        const size_t open = line.find_first_of("\"<", word + 7);
        if (open == std::string::npos) continue;
        const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
        if (close == std::string::npos) continue;
        found.push_back({file.string(), number, line.substr(open + 1, close - open - 1), line[open] == '"'});
    }
}

std::vector<Include> IncludesOfFile(const fs::path& file) {
    std::vector<Include> found;
    AddIncludesOfFile(file, found);
    return found;
}

// Every #include of every source file under a folder of the tree.
std::vector<Include> IncludesOf(const std::string& folder) {
    std::vector<Include> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SOURCE_DIR / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        AddIncludesOfFile(fs::relative(entry.path(), SOURCE_DIR), found);
    }
    return found;
}

// The package's targets (vesatk::toolkit, vesatk::window, vesatk::headless)
// are the vesatk module's, whatever the folder that links them.
const std::string PACKAGE_NAMESPACE = "vesatk::";

// The modules a folder's build links: the arguments after the target's name
// in its toolkit_module(...) line, or for a folder built otherwise (the
// platform and its hosts, the programs in apps/) the modules that the
// target_link_libraries(...) lines of its CMakeLists.txt files name.
std::vector<std::string> LinksOf(const std::string& module) {
    std::vector<std::string> links;
    const auto collect = [&](const std::string& text, size_t from, bool all) {
        const size_t end = text.find(')', from);
        std::istringstream words(text.substr(from, end - from));
        std::string word;
        words >> word;  // the target's own name
        while (words >> word) {
            if (word.starts_with(PACKAGE_NAMESPACE)) word = "vesatk";
            if (all || LayerOf(word)) links.push_back(word);
        }
    };
    const std::string call = "toolkit_module(";
    const std::string own = ReadFile(SOURCE_DIR / module / "CMakeLists.txt");
    if (const size_t at = own.find(call); at != std::string::npos) {
        collect(own, at + call.size(), true);
        return links;
    }
    const std::string link = "target_link_libraries(";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SOURCE_DIR / module)) {
        if (!entry.is_regular_file() || entry.path().filename() != "CMakeLists.txt") continue;
        const std::string text = ReadFile(entry.path());
        for (size_t at = text.find(link); at != std::string::npos; at = text.find(link, at + 1)) {
            collect(text, at + link.size(), false);
        }
    }
    return links;
}

TEST(Layers, EachModuleNamesOnlyModulesBelowItInTheTable) {
    std::set<std::string> below;
    for (const Layer& layer : LAYERS) {
        for (const std::string& to : layer.mayInclude) {
            EXPECT_TRUE(below.contains(to)) << layer.module << " may include " << to
                                            << ", which is not listed above it: the table would allow a cycle";
        }
        below.insert(layer.module);
    }
}

TEST(Layers, EveryModuleFolderIsInTheTable) {
    std::set<std::string> folders;
    for (const std::string& folder : ModuleFolders()) {
        folders.insert(folder);
        EXPECT_NE(LayerOf(folder), nullptr) << folder << "/ has a build of its own but no row in LAYERS";
    }
    for (const Layer& layer : LAYERS) EXPECT_TRUE(folders.contains(layer.module)) << layer.module << "/ is missing";
}

TEST(Layers, EveryIncludeIsAnEdgeTheTableAllows) {
    for (const std::string& module : ModuleFolders()) {
        for (const Include& include : IncludesOf(module)) {
            if (!include.quoted) continue;
            const size_t slash = include.target.find('/');
            if (slash == std::string::npos) {
                ADD_FAILURE() << include.file << ":" << include.line << ": \"" << include.target
                              << "\": project headers are named as \"module/header.h\"";
                continue;
            }
            const std::string to = include.target.substr(0, slash);
            EXPECT_TRUE(Allowed(module, to))
                << include.file << ":" << include.line << ": #include \"" << include.target << "\": " << module
                << " may not include " << to << " (tests/layers/layers_test.cpp, LAYERS)";
        }
    }
}

// The host operating system is reached only below the platform boundary:
// above it the code includes the C++ standard library (headers without ".h"
// or a folder) and nothing else.
bool SystemHeaderAllowed(const std::string& header) {
    return header.find('.') == std::string::npos && header.find('/') == std::string::npos;
}

TEST(Layers, OnlyThePlatformIncludesSystemHeaders) {
    for (const std::string& module : ModuleFolders()) {
        if (module == "platform") continue;
        for (const Include& include : IncludesOf(module)) {
            if (include.quoted) continue;
            EXPECT_TRUE(SystemHeaderAllowed(include.target))
                << include.file << ":" << include.line << ": #include <" << include.target
                << ">: only platform/ reaches the host system; give platform.h a service for it";
        }
    }
}

TEST(Layers, EveryLinkIsAnEdgeTheTableAllowsAndEveryIncludedModuleIsLinked) {
    for (const std::string& module : ModuleFolders()) {
        const std::vector<std::string> links = LinksOf(module);
        for (const std::string& to : links) {
            EXPECT_TRUE(Allowed(module, to)) << module << "/CMakeLists.txt links " << to
                                             << ", which the table does not allow";
        }
        std::set<std::string> included;
        for (const Include& include : IncludesOf(module)) {
            const size_t slash = include.target.find('/');
            if (include.quoted && slash != std::string::npos) included.insert(include.target.substr(0, slash));
        }
        for (const std::string& to : included) {
            if (to == module || !LayerOf(to)) continue;
            EXPECT_TRUE(std::ranges::find(links, to) != links.end())
                << module << " includes " << to << " but its CMakeLists.txt does not link it";
        }
    }
}

// ---- The public interface -------------------------------------------------------------
// The headers vesatk/toolkit.h includes are the public ones, and the ones the
// package installs (vesatk/CMakeLists.txt reads the same list).

const fs::path UMBRELLA_HEADER = "vesatk/toolkit.h";

std::set<std::string> PublicHeaders() {
    std::set<std::string> headers;
    for (const Include& include : IncludesOfFile(UMBRELLA_HEADER)) {
        if (include.quoted) headers.insert(include.target);
    }
    return headers;
}

// An installed header that included one left out would not compile.
TEST(Layers, ThePublicHeadersIncludeOnlyPublicHeaders) {
    const std::set<std::string> headers = PublicHeaders();
    ASSERT_FALSE(headers.empty()) << UMBRELLA_HEADER << " names no header";
    for (const std::string& header : headers) {
        ASSERT_TRUE(fs::is_regular_file(SOURCE_DIR / header)) << UMBRELLA_HEADER << " names " << header
                                                              << ", which does not exist";
        for (const Include& include : IncludesOfFile(header)) {
            if (!include.quoted) continue;
            EXPECT_TRUE(headers.contains(include.target))
                << include.file << ":" << include.line << ": #include \"" << include.target
                << "\": a public header includes one the package does not install";
        }
    }
}

// The demonstration is the proof that a whole program needs nothing else.
TEST(Layers, TheDemonstrationNeedsNothingButThePublicInterface) {
    const std::set<std::string> headers = PublicHeaders();
    for (const Include& include : IncludesOf("demo")) {
        if (!include.quoted || include.target.starts_with("demo/")) continue;
        EXPECT_TRUE(headers.contains(include.target))
            << include.file << ":" << include.line << ": #include \"" << include.target
            << "\" is not public: an application could not do what the demonstration does";
    }
}

// The examples are built against the installed package only: its header,
// their own files beside them, the standard library.
TEST(Layers, TheExamplesIncludeOnlyThePackage) {
    if (!fs::exists(SOURCE_DIR / "examples")) GTEST_SKIP() << "no examples/";
    for (const Include& include : IncludesOf("examples")) {
        if (!include.quoted) {
            EXPECT_TRUE(SystemHeaderAllowed(include.target))
                << include.file << ":" << include.line << ": #include <" << include.target
                << ">: an example reaches the host only through the toolkit";
            continue;
        }
        const bool beside = fs::is_regular_file(SOURCE_DIR / fs::path(include.file).parent_path() / include.target);
        EXPECT_TRUE(include.target == UMBRELLA_HEADER.string() || beside)
            << include.file << ":" << include.line << ": #include \"" << include.target << "\": an example includes \""
            << UMBRELLA_HEADER.string() << "\" and its own headers, nothing else of the tree";
    }
}

}  // namespace
