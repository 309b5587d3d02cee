// The layers of the toolkit, and the check that the code keeps to them.
//
// LAYERS is the architecture in one table: each module (a top-level folder
// with its own build target) and the modules whose headers it may include,
// bottom to top. A module may name only modules listed above it, so the
// table cannot hold a cycle. The tests read every #include of every module
// folder and every module's link line, and fail on an edge the table does
// not allow, and on a system header outside the platform. Adding an edge:
// add it here, in the same commit, and say why.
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
     "Xlib for what SDL leaves undone under X; both hosts write PNG pictures through libpng, which the devices "
     "never link); knows nothing of the toolkit"},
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
    {"demo",     {"core", "gfx", "svga", "kernel", "pointer", "mouse", "memo", "xms", "export", "platform", "guest"},
     "the demonstration program: start-up, objects, main loop"},
};
// clang-format on

// Top-level folders that are not modules of the program.
const std::set<std::string> NOT_MODULES = {"tests", "bench", "tools", "scripts", "build"};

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

// Every #include of every source file under a module folder.
std::vector<Include> IncludesOf(const std::string& module) {
    std::vector<Include> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SOURCE_DIR / module)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::istringstream lines(ReadFile(entry.path()));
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
            found.push_back({fs::relative(entry.path(), SOURCE_DIR).string(), number,
                             line.substr(open + 1, close - open - 1), line[open] == '"'});
        }
    }
    return found;
}

// The modules a folder's build links: the arguments after the target's name
// in its toolkit_module(...) line, or for a folder built otherwise (the
// platform) the modules its target_link_libraries(<folder> ...) lines name.
std::vector<std::string> LinksOf(const std::string& module) {
    const std::string text = ReadFile(SOURCE_DIR / module / "CMakeLists.txt");
    std::vector<std::string> links;
    const auto collect = [&](size_t from, bool all) {
        const size_t end = text.find(')', from);
        std::istringstream words(text.substr(from, end - from));
        std::string word;
        words >> word;  // the target's own name
        while (words >> word) {
            if (all || LayerOf(word)) links.push_back(word);
        }
    };
    const std::string call = "toolkit_module(";
    if (const size_t at = text.find(call); at != std::string::npos) {
        collect(at + call.size(), true);
        return links;
    }
    const std::string own = "target_link_libraries(" + module + " ";
    for (size_t at = text.find(own); at != std::string::npos; at = text.find(own, at + 1)) {
        collect(at + own.size() - module.size() - 1, false);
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

}  // namespace
