#pragma once
// The optional outside library of the Warsaw city survey, which transforms
// between the 2000 system and the two Warsaw local systems better than the
// route through the 1965 zone 2. It is looked up by name when a conversion
// needs it (first beside the program, then in the system's library
// folders), stays loaded once found, and is taken as missing when either
// entry point is absent. Its contract:
//   void TransWawa_Init(int32_t Mode)   4 = 2000 -> Warsaw 8, 3 = 2000 -> Warsaw 9,
//                                       2 = Warsaw 8 -> 2000, 1 = Warsaw 9 -> 2000
//   void TransWawa_Trans(double X, double Y, double* PX, double* PY)
// No result is read back and no error is reported.
#include <QString>

enum TransWawaMode {
    TransWawa2000ToWarsaw8 = 4,
    TransWawa2000ToWarsaw9 = 3,
    TransWawaWarsaw8To2000 = 2,
    TransWawaWarsaw9To2000 = 1,
};

// True when the library is (now) loaded with both entry points.
bool LoadTransWawa();
// oX := X, oY := Y, then the library's transform of (X, Y) in the mode.
// False, with the outputs equal to the inputs, when it is not loaded.
bool TransWawaConvert(int Mode, double X, double Y, double& oX, double& oY);

// The name looked up ("TransWawa" by default, the platform adds its
// prefix and suffix), or an absolute path. A change unloads the library.
void SetTransWawaLibraryName(const QString& Name);
