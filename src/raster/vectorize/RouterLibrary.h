#pragma once
// The tracing library, loaded at run time from the program's own folder
// only (never from the working folder or the system's search path, where
// anybody could put a library of that name), by its full path: "Router",
// then "router". It stays loaded until FreeRouterLibrary.
#include "router/Router.h"

#include <QString>

struct TRouterCalls {
    void (*Reset)() = nullptr;
    void (*SetParams)(const TRouterParams*) = nullptr;
    std::int32_t (*Vectorize)(const RouterBitmap*) = nullptr;
    const std::int32_t* (*GetPolyline)(std::int32_t*) = nullptr;
};

// True when the library is loaded (now or before); else false with the
// loader's reason.
bool LoadRouterLibrary(QString* Reason = nullptr);
void FreeRouterLibrary();
// The calls of the loaded library (nullptr while none is loaded).
const TRouterCalls* RouterCalls();

// The folder the library is looked for in: the program's folder unless set
// (tests). Setting it frees a loaded library.
void SetRouterLibraryFolder(const QString& Folder);
QString RouterLibraryFolder();
