/*
 * Converts one point between ten coordinate codes, 0 to 9, covering geographic, geocentric and
 * plane systems on two datums. ConvertCoordinates first turns packed angles into radians, then
 * tries ShortCut for pairs with a direct formula, and otherwise runs a Chain: Into brings the
 * source to latitude and longitude, and Out changes the datum if needed and projects to the
 * target. Failures travel as a Fail value, which becomes an optional message and a returned
 * status. The caller's outputs are written only after success.
 */
#include "geodesy/core/ConvertCoordinates.h"

#include "geodesy/core/Datum.h"
#include "geodesy/core/GaussKruger.h"
#include "geodesy/core/GeoAngle.h"
#include "geodesy/core/LocalSystems.h"
#include "geodesy/core/System65.h"
#include "geodesy/core/TransWawa.h"
#include "geodesy/core/TransverseMercator.h"
#include "platform/UserPrompt.h"

namespace {

// Forward and inverse zone errors are kept apart only for their message texts; StatusOf joins them
// into BadZone.
enum class Fail { None, BadZoneForward, BadZoneInverse, OutsideArea, NoConvergence };

// One conversion in flight: latitude and longitude on one of the two
// datums, and the height that the next datum step uses.
class Chain {
public:
    Chain(int sourceZone, int targetZone, double gk, double m2000, bool corr, double h)
        : sz_(sourceZone), tz_(targetZone), gk_(gk), m2000_(m2000), corr_(corr), h_(h)
    {
    }

    Fail fail = Fail::None;

    // Into latitude and longitude from a source code.
    bool Into(int source, double x1, double x2)
    {
        // Each case must leave wgs_ matching the datum of b_ and l_, since Out relies on it to
        // decide whether a datum step is due.
        switch (source) {
        case 0:
            return SetW(x1, x2);
        case 1:
            // For geocentric input h_ arrives holding the third coordinate, Z, and leaves holding
            // the height.
            if (!WgsXYZToBLH(x1, x2, h_, b_, l_, h_))
                return Failed(Fail::NoConvergence);
            wgs_ = true;
            return true;
        case 2:
            return SetK(x1, x2);
        case 3:
            if (!GaussKrugerInverse(gk_, x1, x2, b_, l_))
                return Failed(Fail::NoConvergence);
            wgs_ = false;
            return true;
        case 4:
            return From65(sz_, x1, x2);
        case 5:
            if (!System1992Inverse(x1, x2, b_, l_))
                return Failed(Fail::NoConvergence);
            wgs_ = true;
            return true;
        case 6:
            if (!System2000Inverse(x1, x2, b_, l_))
                return Failed(Fail::NoConvergence);
            wgs_ = true;
            return true;
        case 7:
            // The local Kraków system hangs on zone 1 of the 1965 system and both Warsaw ones on
            // zone 2, so sz_ is not used for them.
            KrakowTo65(x1, x2, x1, x2);
            return From65(1, x1, x2);
        case 8:
            Warsaw8To65(x1, x2, x1, x2);
            return From65(2, x1, x2);
        case 9:
            Warsaw9To65(x1, x2, x1, x2);
            return From65(2, x1, x2);
        }
        // Not reached for codes 0 to 9. Another code would end here with fail still None, so the
        // range has to be checked before.
        return false;
    }

    // Out of latitude and longitude to a target code.
    bool Out(int target, double& o1, double& o2, double& oh)
    {
        // Target 1 is absent from this list because its formula below starts from Krasowski
        // latitude and longitude, so it goes through ToK.
        const bool needsW = target == 0 || target == 5 || target == 6;
        if (needsW ? !ToW() : !ToK())
            return false;
        // Taken after the datum step, which may have changed h_. Target 1 then overwrites it with
        // Z.
        oh = h_;
        switch (target) {
        case 0:
        case 2:
            o1 = b_;
            o2 = l_;
            return true;
        case 1:
            KrasowskiBLHToWgsXYZ(b_, l_, h_, o1, o2, oh);
            return true;
        case 3:
            GaussKrugerForward(gk_, b_, l_, o1, o2);
            return true;
        case 4:
            return To65(tz_, o1, o2);
        case 5:
            return System1992Forward(b_, l_, o1, o2) || Failed(Fail::OutsideArea);
        case 6:
            System2000Forward(b_, l_, m2000_, o1, o2);
            return true;
        case 7:
            if (!To65(1, o1, o2))
                return false;
            System65ToKrakow(o1, o2, o1, o2);
            return true;
        case 8:
            if (!To65(2, o1, o2))
                return false;
            System65ToWarsaw8(o1, o2, o1, o2);
            return true;
        case 9:
            if (!To65(2, o1, o2))
                return false;
            System65ToWarsaw9(o1, o2, o1, o2);
            return true;
        }
        return false;
    }

private:
    // Returns false so that a caller can record the reason and leave in one expression, also after
    // ||.
    bool Failed(Fail f)
    {
        fail = f;
        return false;
    }
    bool SetW(double b, double l)
    {
        b_ = b;
        l_ = l;
        wgs_ = true;
        return true;
    }
    bool SetK(double b, double l)
    {
        b_ = b;
        l_ = l;
        wgs_ = false;
        return true;
    }
    bool From65(int zone, double x, double y)
    {
        if (!System65Inverse(zone, x, y, corr_, b_, l_))
            return Failed(Fail::BadZoneInverse);
        wgs_ = false;
        return true;
    }
    bool To65(int zone, double& x, double& y)
    {
        return System65Forward(zone, b_, l_, corr_, x, y) || Failed(Fail::BadZoneForward);
    }
    // Goes through geocentric coordinates, which need the height too, so h_ is replaced along with
    // b_ and l_. The flag changes only once the inverse has succeeded.
    bool ToK()
    {
        if (!wgs_)
            return true;
        double x, y, z;
        WgsBLHToKrasowskiXYZ(b_, l_, h_, x, y, z);
        if (!KrasowskiXYZToBLH(x, y, z, b_, l_, h_))
            return Failed(Fail::NoConvergence);
        wgs_ = false;
        return true;
    }
    bool ToW()
    {
        if (wgs_)
            return true;
        double x, y, z;
        KrasowskiBLHToWgsXYZ(b_, l_, h_, x, y, z);
        if (!WgsXYZToBLH(x, y, z, b_, l_, h_))
            return Failed(Fail::NoConvergence);
        wgs_ = true;
        return true;
    }

    // Read only for code 4: sz_ when it is the source, tz_ when it is the target.
    int sz_, tz_;
    double gk_, m2000_;
    bool corr_;
    // The caller's third value: a height, or Z when the source is code 1.
    double h_;
    double b_ = 0, l_ = 0;
    // True while b_ and l_ are on WGS-84, false while they are on the Krasowski ellipsoid.
    bool wgs_ = false;
};

// The pairs that do not meet at latitude and longitude. True when the pair
// is one of them; the result is then in o1, o2 (or fail is set).
bool ShortCut(int source, int target, int sourceZone, int targetZone, double m2000, double x1,
              double x2, double& o1, double& o2, Fail& fail)
{
    // Latitude and longitude in cases 44 and 66, but plane coordinates of the 1965 system in cases
    // 89 and 98.
    double b, l;
    // The two codes are read as decimal digits: source 4 and target 7 give 47. This is unambiguous
    // only because both are single digits.
    switch (source * 10 + target) {
    case 44:
        // Between zones the plain polynomials are compared, whatever the
        // caller asks of the correction.
        if (!System65Inverse(sourceZone, x1, x2, false, b, l)) {
            fail = Fail::BadZoneInverse;
            return true;
        }
        if (!System65Forward(targetZone, b, l, false, o1, o2))
            fail = Fail::BadZoneForward;
        return true;
    case 66:
        if (!System2000Inverse(x1, x2, b, l)) {
            fail = Fail::NoConvergence;
            return true;
        }
        // Projecting again with m2000 can put the point in another strip than the one it came
        // from.
        System2000Forward(b, l, m2000, o1, o2);
        return true;
    case 47:
        System65ToKrakow(x1, x2, o1, o2);
        return true;
    case 48:
        System65ToWarsaw8(x1, x2, o1, o2);
        return true;
    case 49:
        System65ToWarsaw9(x1, x2, o1, o2);
        return true;
    case 74:
        KrakowTo65(x1, x2, o1, o2);
        return true;
    case 84:
        Warsaw8To65(x1, x2, o1, o2);
        return true;
    case 94:
        Warsaw9To65(x1, x2, o1, o2);
        return true;
    case 89:
        Warsaw8To65(x1, x2, b, l);
        System65ToWarsaw9(b, l, o1, o2);
        return true;
    case 98:
        Warsaw9To65(x1, x2, b, l);
        System65ToWarsaw8(b, l, o1, o2);
        return true;
    case 67:
        System2000ToKrakow(x1, x2, o1, o2);
        return true;
    case 76:
        KrakowLocalTo2000(x1, x2, o1, o2);
        return true;
    case 68:
    case 69:
    case 86:
    case 96: {
        // If the load fails, false sends the pair on to the Chain, with o1, o2 and fail untouched.
        if (!LoadTransWawa())
            return false;
        // The target is tested first: 68 and 69 are settled by it, while 86 and 96 have target 6
        // and fall through to the source test.
        const int mode = target == 8 ? TransWawa2000ToWarsaw8
            : target == 9            ? TransWawa2000ToWarsaw9
            : source == 8            ? TransWawaWarsaw8To2000
                                     : TransWawaWarsaw9To2000;
        TransWawaConvert(mode, x1, x2, o1, o2);
        return true;
    }
    }
    return false;
}

void ShowFailure(Fail f)
{
    switch (f) {
    case Fail::BadZoneForward:
        // The text has always ended in a backslash and an n, shown as such.
        ShowError(QStringLiteral("Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)\\n"));
        break;
    case Fail::BadZoneInverse:
        ShowError(QStringLiteral("Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)"));
        break;
    case Fail::OutsideArea:
        ShowError(QStringLiteral("wspolrzedne z poza obszaru odwzorowania"));
        break;
    case Fail::NoConvergence:
        ShowError(QStringLiteral("Przeliczenie niemożliwe (punkt spoza strefy?)"));
        break;
    case Fail::None:
        break;
    }
}

ConvertStatus StatusOf(Fail f)
{
    switch (f) {
    case Fail::None:
        return ConvertStatus::Ok;
    case Fail::BadZoneForward:
    case Fail::BadZoneInverse:
        return ConvertStatus::BadZone;
    case Fail::OutsideArea:
        return ConvertStatus::OutsideArea;
    case Fail::NoConvergence:
        return ConvertStatus::NoConvergence;
    }
    return ConvertStatus::NoConvergence;
}

} // namespace

// X1 and X2 are packed angles in AngleFmt for codes 0 and 2, otherwise coordinates. On any status
// but Ok, oX1, oX2 and oH keep their former values.
ConvertStatus ConvertCoordinates(int Source, int Target, int SourceZone, double X1, double X2, double H,
                                 double GkMeridianDeg, double Meridian2000Deg, int TargetZone,
                                 int AngleFmt, double& oX1, double& oX2, double& oH, bool Corr,
                                 bool ShowMessages)
{
    if (Source < 0 || Source > 9 || Target < 0 || Target > 9)
        return ConvertStatus::UnknownCode;
    const bool geoSource = Source == 0 || Source == 2;
    const double x1 = geoSource ? GeoAngleToRadians(AngleFmt, X1) : X1;
    const double x2 = geoSource ? GeoAngleToRadians(AngleFmt, X2) : X2;
    // Preset to the input, so equal codes need no further work.
    double o1 = x1, o2 = x2, oh = H;
    Fail fail = Fail::None;

    // Codes 4 and 6 are left out because the same system can still mean another zone or meridian:
    // 4 to 4 with zones 2 and 3 is a real conversion, done in ShortCut.
    if (Source == Target && Source != 4 && Source != 6) {
        // Nothing to convert; geographic angles are only packed again.
    } else if (ShortCut(Source, Target, SourceZone, TargetZone, Meridian2000Deg, x1, x2, o1, o2, fail)) {
    } else {
        // The chain changes datum only where the two ends need it: a pair
        // that hangs on WGS-84 at both ends never visits the 1942 datum.
        Chain chain(SourceZone, TargetZone, GkMeridianDeg, Meridian2000Deg, Corr, H);
        // The result of Out can be ignored, since the reason for a failure is read from
        // chain.fail.
        if (chain.Into(Source, x1, x2))
            chain.Out(Target, o1, o2, oh);
        fail = chain.fail;
    }
    if (fail != Fail::None) {
        if (ShowMessages)
            ShowFailure(fail);
        return StatusOf(fail);
    }
    // Both routes deliver radians for these targets, so packing happens once, here.
    if (Target == 0 || Target == 2) {
        o1 = RadiansToGeoAngle(AngleFmt, o1);
        o2 = RadiansToGeoAngle(AngleFmt, o2);
    }
    // A missing height stays missing, whatever the chain took for it.
    if (H == 0 && Source != 1 && Target != 1)
        oh = 0;
    // A zero H counts as missing except when code 1 takes part, where the third value is Z and
    // zero is a real coordinate.
    oX1 = o1;
    oX2 = o2;
    oH = oh;
    return ConvertStatus::Ok;
}

// Settings 1 to 5 are zones of the 1965 system: 3 gives code 4 with Zone 3. Settings 6, 7 and 8
// give codes 5, 6 and 8 with Zone 0. Anything else gives -1, which ConvertCoordinates rejects as
// UnknownCode.
int ConversionCodeOfSetting(int Setting, int& Zone)
{
    Zone = 0;
    if (Setting >= 1 && Setting <= 5) {
        Zone = Setting;
        return 4;
    }
    switch (Setting) {
    case 6:
        return 5;
    case 7:
        return 6;
    case 8:
        return 8;
    }
    return -1;
}
