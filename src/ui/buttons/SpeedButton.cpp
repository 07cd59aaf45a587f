#include "ui/buttons/SpeedButton.h"

#include "platform/AppPaths.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QIconEngine>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <cmath>
#include <memory>

namespace {

// Renders the SVG afresh for each size and device pixel ratio, so a button
// is as sharp on a 4K screen as on an ordinary one.
class TSvgIconEngine : public QIconEngine {
public:
    explicit TSvgIconEngine(std::shared_ptr<QSvgRenderer> renderer) : renderer_(std::move(renderer)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize device(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio)));
        painter->drawPixmap(rect, scaledPixmap(device, mode, state, ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        (void)state;
        // The icon asks with the size in device pixels already; scale is the
        // ratio the pixmap is marked with.
        const QSize device = size;
        if (device.isEmpty())
            return QPixmap();
        QImage image(device, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Square pictures keep their shape in an oblong request.
            const QSizeF box = QSizeF(renderer_->defaultSize()).scaled(QSizeF(device), Qt::KeepAspectRatio);
            const QRectF target((device.width() - box.width()) / 2, (device.height() - box.height()) / 2,
                                box.width(), box.height());
            renderer_->render(&p, target);
        }
        QPixmap pm = QPixmap::fromImage(image);
        if (mode == QIcon::Disabled || mode == QIcon::Selected) {
            QStyleOption opt;
            opt.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &opt);
        }
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {renderer_->defaultSize()}; }

    QIconEngine* clone() const override { return new TSvgIconEngine(renderer_); }

private:
    std::shared_ptr<QSvgRenderer> renderer_;
};

// The program's pictures by their names in lower case (a name is matched
// whatever its case), the first folder that has one giving it. A window
// asks for a picture for each of its hundred buttons, most of which have
// none: the folders are read once, not once for every button.
const QHash<QString, QString>& ProgramIcons()
{
    static QString readFor;
    static QHash<QString, QString> icons;
    const QString prog = AppPaths::ProgramDir();
    const QStringList dirs{AppPaths::DataDir(), prog, prog + QStringLiteral("/../share/tervanda")};
    const QString key = dirs.join(QLatin1Char('\n'));
    if (key == readFor)
        return icons;
    readFor = key;
    icons.clear();
    for (const QString& dir : dirs) {
        const QString folder = AppPaths::FindCaseInsensitive(dir, QStringLiteral("icons"));
        if (folder.isEmpty())
            continue;
        const QDir d(folder);
        for (const QString& f : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString name = f.toLower();
            if (name.endsWith(QStringLiteral(".svg")) && !icons.contains(name))
                icons.insert(name, d.filePath(f));
        }
    }
    return icons;
}

} // namespace

QIcon ProgramIcon(const QString& Name)
{
    // The pictures are part of the program, not of the user's data: a data
    // folder set elsewhere does not hide them.
    const QString path = ProgramIcons().value((Name + QStringLiteral(".svg")).toLower());
    if (path.isEmpty())
        return QIcon();
    auto renderer = std::make_shared<QSvgRenderer>(path);
    if (!renderer->isValid())
        return QIcon();
    return QIcon(new TSvgIconEngine(std::move(renderer)));
}

bool SetProgramIcon(TSpeedButton* Button)
{
    const QIcon icon = ProgramIcon(Button->objectName());
    if (icon.isNull())
        return false;
    Button->setIcon(icon);
    // Each picture is drawn on its own pixel grid (16 for the narrow bars
    // and panels, 24 for the top bar); shown at that size it is sharp.
    const QList<QSize> sizes = icon.availableSizes();
    if (!sizes.isEmpty())
        Button->setIconSize(sizes.first());
    return true;
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown && event->button() == Qt::LeftButton)
        OnMouseDown(int(event->position().x()), int(event->position().y()));
    QToolButton::mousePressEvent(event);
}

void SetHint(QWidget* widget, const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

void SplitHints(QWidget* root)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->toolTip().contains(QLatin1Char('|')))
            SetHint(w, w->toolTip());
    }
}

TSpeedButton* NewSpeedButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon,
                             const QString& text)
{
    auto* b = new TSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    SetHint(b, hint);
    b->setText(text);
    if (SetProgramIcon(b))
        return b;
    if (!icon.isNull())
        b->setIcon(icon);
    return b;
}
