#include "support/test_registry.h"
#include "ui/system_ui_mode.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

// Full screen is only a request; with no window manager to honour it the
// window must size itself to the screen (a bare X server on a kiosk till).
class TestSystemUiMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedFullScreenCoversTheScreen()
    {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScreen *screen = window.screen();
        QVERIFY(screen);
        QVERIFY(window.geometry() != screen->geometry());

        SystemUiMode::coverScreenIfRefused(&window);
        QCOMPARE(window.geometry(), screen->availableGeometry());
    }

    void honouredFullScreenIsLeftAlone()
    {
        QWidget window;
        window.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.geometry(), window.screen()->geometry());
        const QRect before = window.geometry();
        SystemUiMode::coverScreenIfRefused(&window);
        QCOMPARE(window.geometry(), before);
        QVERIFY(window.isFullScreen());

        // A window not shown (or already gone) is no one's business.
        QWidget hidden;
        hidden.resize(300, 200);
        SystemUiMode::coverScreenIfRefused(&hidden);
        QCOMPARE(hidden.size(), QSize(300, 200));
        SystemUiMode::coverScreenIfRefused(nullptr);
    }
};

QIV_TEST_CLASS(TestSystemUiMode)
#include "tst_system_ui_mode.moc"
