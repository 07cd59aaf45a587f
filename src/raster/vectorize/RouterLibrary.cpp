/*
 * Loads the tracing library on request and hands out its four entry points. The library, its calls
 * and the folder live in one static state, where the calls count only while library is set.
 * LoadRouterLibrary has to succeed before RouterCalls gives anything but nullptr.
 */
#include "raster/vectorize/RouterLibrary.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QLibrary>
#include <memory>

namespace {

struct RouterState {
    QString folder;
    std::unique_ptr<QLibrary> library;
    TRouterCalls calls;
};

RouterState& State()
{
    static RouterState state;
    return state;
}

// The state is touched only after all four functions are found, so a failed try leaves it
// unchanged and the next name can be tried.
bool TryLoad(RouterState& s, const QString& path, QString& reason)
{
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) {
        reason = lib->errorString();
        return false;
    }
    TRouterCalls calls;
    calls.Reset = reinterpret_cast<void (*)()>(lib->resolve("RouterReset"));
    calls.SetParams = reinterpret_cast<void (*)(const TRouterParams*)>(lib->resolve("RouterSetParams"));
    calls.Vectorize = reinterpret_cast<std::int32_t (*)(const RouterBitmap*)>(lib->resolve("RouterVectorize"));
    calls.GetPolyline = reinterpret_cast<const std::int32_t* (*)(std::int32_t*)>(lib->resolve("RouterGetPolyline"));
    if (!calls.Reset || !calls.SetParams || !calls.Vectorize || !calls.GetPolyline) {
        reason = lib->errorString();
        // Destroying a QLibrary does not unload it, hence the explicit call.
        lib->unload();
        return false;
    }
    s.library = std::move(lib);
    s.calls = calls;
    return true;
}

} // namespace

bool LoadRouterLibrary(QString* Reason)
{
    RouterState& s = State();
    if (s.library)
        return true;
    const QDir dir(RouterLibraryFolder());
    QString reason;
    // When both names fail, the reason reported is that of the second.
    if (TryLoad(s, dir.absoluteFilePath(QStringLiteral("Router")), reason)
        || TryLoad(s, dir.absoluteFilePath(QStringLiteral("router")), reason))
        return true;
    if (Reason)
        *Reason = reason;
    return false;
}

void FreeRouterLibrary()
{
    RouterState& s = State();
    if (s.library)
        s.library->unload();
    s.library.reset();
    // Cleared together with the library, since the pointers lead into code that may be unmapped.
    s.calls = TRouterCalls{};
}

const TRouterCalls* RouterCalls()
{
    const RouterState& s = State();
    return s.library ? &s.calls : nullptr;
}

void SetRouterLibraryFolder(const QString& Folder)
{
    // Without this, the next load would return at once with the library from the old folder.
    FreeRouterLibrary();
    State().folder = Folder;
}

QString RouterLibraryFolder()
{
    const RouterState& s = State();
    return s.folder.isEmpty() ? AppPaths::ProgramDir() : s.folder;
}
