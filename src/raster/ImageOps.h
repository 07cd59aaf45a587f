#pragma once
// Changes of a raster's picture: a transform takes the picture and gives a
// new one, never touching the source, so that a failure leaves the raster
// as it was. FreeImage does the operations it has (flips, negative,
// brightness, contrast, gamma, grey, rotation by any angle); turns by right
// angles are our own, as they must stay within twice the picture's memory
// on scanned sheets of hundreds of megabytes, and so are the 3 x 3 filters
// FreeImage lacks (sharpen, smooth, edges, emboss).
#include <QString>

#include <functional>
#include <memory>

class TBitmap;

class TRasterTransform {
public:
    virtual ~TRasterTransform() = default;
    // Told the per cent done while the transform runs, 100 at its end.
    std::function<void(int Percent)> OnProgress;
    // The processed picture, or nullptr when it cannot be made (Error then
    // says why, in Polish).
    virtual std::unique_ptr<TBitmap> Apply(const TBitmap& Source) = 0;
    QString Error;

    void Progress(int Percent) const
    {
        if (OnProgress)
            OnProgress(Percent);
    }
    // Progress of Done rows of Total, reported only when the per cent
    // changes.
    void RowProgress(qint64 Done, qint64 Total);

private:
    int lastPercent_ = -1;
};

enum class TImageOp {
    Rotate,         // Value: degrees, anticlockwise as the image library turns
    FlipHorizontal, // mirrored left to right
    FlipVertical,   // upside down
    Negative,
    Sharpen,
    Smooth,
    Brightness,     // Value: per cent, negative darkens
    Contrast,       // Value > 0 increases, otherwise decreases
    EdgeDetection,
    Emboss,
    Gamma,          // Value: the gamma, 1 changes nothing
    Grey,
};

class TImageOpTransform : public TRasterTransform {
public:
    explicit TImageOpTransform(TImageOp Op, double Value = 0)
        : Op(Op)
        , Value(Value)
    {
    }
    std::unique_ptr<TBitmap> Apply(const TBitmap& Source) override;

    TImageOp Op;
    double Value;
};

// The per cents by which one step of the contrast commands changes the
// contrast: a decrease undoes an increase.
constexpr double ContrastIncrease = 25;
constexpr double ContrastDecrease = -20;
