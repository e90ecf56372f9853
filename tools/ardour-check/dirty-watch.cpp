// Preloaded into Ardour 7, whose Lua cannot read the session's changed ("dirty") flag: every call of
// ARDOUR::Session::set_dirty() is written to stderr with the functions it came through, then made as it was.
// Ardour marks the session changed on any such call once it has loaded it.
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace ARDOUR
{
class Session
{
public:
    void set_dirty();
};
} // namespace ARDOUR

namespace
{
constexpr auto setDirtySymbol = "_ZN6ARDOUR7Session9set_dirtyEv";
using SetDirty = void (*)(ARDOUR::Session*);

SetDirty ardoursSetDirty()
{
    static const auto found = reinterpret_cast<SetDirty>(dlsym(RTLD_NEXT, setDirtySymbol));

    if (found == nullptr)
    {
        std::fprintf(stderr, "dirty-watch: no %s after this library\n", setDirtySymbol);
        std::abort();
    }

    return found;
}

// "dirty-watch: caller+offset < its caller+offset < ...", one line written at once, so lines of two threads
// never mix. Offsets keep two calls from the same function apart. The first two frames are this function and
// the replacement below.
[[gnu::noinline]] void report()
{
    std::array<void*, 7> frames{};
    const auto depth = backtrace(frames.data(), static_cast<int>(frames.size()));
    std::array<char, 2048> line{};
    auto length = std::snprintf(line.data(), line.size(), "dirty-watch:");

    for (auto i = 2; i < depth && length < static_cast<int>(line.size()); ++i)
    {
        Dl_info info{};
        const auto known = dladdr(frames[static_cast<size_t>(i)], &info) != 0 && info.dli_sname != nullptr;
        const auto offset =
            known ? static_cast<char*>(frames[static_cast<size_t>(i)]) - static_cast<char*>(info.dli_saddr)
                  : 0;
        length += std::snprintf(line.data() + length, line.size() - static_cast<size_t>(length), "%s %s+%#tx",
                                i == 2 ? "" : " <", known ? info.dli_sname : "?", offset);
    }

    if (length < static_cast<int>(line.size()) - 1)
    {
        line[static_cast<size_t>(length++)] = '\n';
        [[maybe_unused]] const auto written = write(STDERR_FILENO, line.data(), static_cast<size_t>(length));
    }
}
} // namespace

void ARDOUR::Session::set_dirty()
{
    report();
    ardoursSetDirty()(this);
}
