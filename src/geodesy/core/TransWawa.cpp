/*
 * Finds an outside library at run time and passes coordinates through its two functions. One
 * process-wide state holds the library and its entry points. LoadTransWawa has to succeed first,
 * because TransWawaConvert does not load anything itself.
 */
#include "geodesy/core/TransWawa.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QLibrary>
#include <cstdint>
#include <memory>

namespace {

using InitFn = void (*)(std::int32_t);
using TransFn = void (*)(double, double, double*, double*);

// The two pointers are valid only while library is set.
struct TransWawaState {
    QString name = QStringLiteral("TransWawa");
    std::unique_ptr<QLibrary> library;
    InitFn init = nullptr;
    TransFn trans = nullptr;
};

TransWawaState& State()
{
    static TransWawaState state;
    return state;
}

bool TryLoad(TransWawaState& s, const QString& fileName)
{
    auto lib = std::make_unique<QLibrary>(fileName);
    if (!lib->load())
        return false;
    auto init = reinterpret_cast<InitFn>(lib->resolve("TransWawa_Init"));
    auto trans = reinterpret_cast<TransFn>(lib->resolve("TransWawa_Trans"));
    if (!init || !trans) {
        lib->unload();
        return false;
    }
    // Stored only after both entry points are found, so a failed attempt leaves the state ready
    // for the next name.
    s.library = std::move(lib);
    s.init = init;
    s.trans = trans;
    return true;
}

} // namespace

bool LoadTransWawa()
{
    TransWawaState& s = State();
    if (s.library)
        return true;
    if (QDir::isAbsolutePath(s.name))
        return TryLoad(s, s.name);
    // The program's own folder comes first, as it does where the library
    // comes from.
    return TryLoad(s, QDir(AppPaths::ProgramDir()).filePath(s.name)) || TryLoad(s, s.name);
}

bool TransWawaConvert(int Mode, double X, double Y, double& oX, double& oY)
{
    oX = X;
    oY = Y;
    TransWawaState& s = State();
    if (!s.library)
        return false;
    // The mode travels in a call of its own, so init has to come before trans.
    s.init(std::int32_t(Mode));
    s.trans(X, Y, &oX, &oY);
    return true;
}

void SetTransWawaLibraryName(const QString& Name)
{
    TransWawaState& s = State();
    // Destroying a QLibrary does not unload it, hence the explicit call.
    if (s.library)
        s.library->unload();
    s.library.reset();
    s.init = nullptr;
    s.trans = nullptr;
    s.name = Name;
}
