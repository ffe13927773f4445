// The requests of the log followed line by line: which wl_surface is the board's subsurface's, and what each commit
// attached.
#include "ProtocolLog.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

TOwnSurfaceLog ReadOwnSurfaceLog(const std::string& log, std::size_t from)
{
    static const std::regex request(R"( -> (\w+)[@#](\d+)\.(\w+)\((.*)\)\s*$)");
    static const std::regex objects(R"(wl_surface[@#](\d+).*wl_surface[@#](\d+))");
    enum class TAttached { Nothing, Buffer, None };
    // The board's subsurfaces' surfaces, by id, with what was attached since their last commit.
    std::map<std::string, TAttached> subsurfaces;
    // The window surfaces that have one: the board's is the first made over a window surface; controls shown apart
    // during a demonstration come later.
    std::set<std::string> parents;
    bool lastShown = false;
    TOwnSurfaceLog result;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        const bool counted = at >= from;
        at = end + 1;
        // Only requests of wl_surface and wl_subcompositor matter, and the log is long.
        if (line.find(" -> wl_su") == std::string::npos)
            continue;
        std::smatch m;
        if (!std::regex_search(line, m, request))
            continue;
        const std::string interface = m[1], id = m[2], name = m[3], args = m[4];
        if (interface == "wl_subcompositor" && name == "get_subsurface") {
            std::smatch surface;
            if (std::regex_search(args, surface, objects) && parents.insert(surface[2]).second) {
                subsurfaces[surface[1]] = TAttached::Nothing;
                lastShown = false;
                if (counted)
                    ++result.Made;
            }
            continue;
        }
        if (interface != "wl_surface")
            continue;
        // An id the window's next surface may take again.
        if (name == "destroy")
            parents.erase(id);
        const auto it = subsurfaces.find(id);
        if (it == subsurfaces.end())
            continue;
        if (name == "destroy") {
            subsurfaces.erase(it);
            lastShown = false;
        } else if (name == "attach") {
            it->second = args.rfind("nil", 0) == 0 ? TAttached::None : TAttached::Buffer;
        } else if (name == "commit") {
            if (it->second == TAttached::Buffer) {
                lastShown = true;
                if (counted)
                    ++result.Shown;
            } else if (it->second == TAttached::None) {
                lastShown = false;
                if (counted)
                    ++result.Hidden;
            }
            it->second = TAttached::Nothing;
        }
    }
    result.ShowsNow = lastShown && !subsurfaces.empty();
    return result;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
