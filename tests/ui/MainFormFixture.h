#pragma once
// A main window on the offscreen platform over a fresh global state, with
// a scripted prompt: an unexpected question fails the test instead of
// waiting for a click.
#include "document/Globals.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "ui/tools/MPan.h"
#include "ui/Main.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <memory>

class MainFormTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        ResetPan();
    }

    void TearDown() override
    {
        if (form) {
            if (form->MainPopupMenu)
                form->MainPopupMenu->hide();
            form->hide();
        }
        scoped.reset();
        form.reset();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }

    // Creates and shows the window with these command-line parameters; a
    // map named there is open (or refused) on return.
    TMainForm& Start(const QStringList& args = {}, QSize size = QSize(800, 600))
    {
        form = std::make_unique<TMainForm>();
        scoped = std::make_unique<ScopedPrompt>(prompt);
        form->CommandLine = args;
        form->resize(size);
        form->show();
        QApplication::processEvents();
        // The open runs from a timer once the window is on the screen, a
        // moment after the show; how long that takes depends on the machine.
        if (!QTest::qWaitFor([this] { return !form->CommandLineOpenPending(); }, 30000))
            ADD_FAILURE() << "the map named on the command line was never opened";
        return *form;
    }

    // Starts on a copy of the shipped sample map in the test's home.
    TMainForm& StartOnSampleMap(QSize size)
    {
        home->CopyShippedData();
        const QString map = home->File(QStringLiteral("sample.tvd"));
        QFile::remove(map);
        EXPECT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), map));
        return Start({map}, size);
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<ScopedPrompt> scoped;
};

// Pixels of the picture that are not the background.
inline int DrawnPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += (row[x] & 0xFFFFFF) != 0xFFFFFF;
    }
    return n;
}
