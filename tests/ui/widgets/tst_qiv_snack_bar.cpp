/*
 * Checks the notice bar of a window: notices wait their turn, each kind has its own colour, and a
 * call without a window has no effect. Every test gets a fresh host window from init(), and with
 * it a notice area of its own, which the first show() creates and forWindow() then finds. The
 * queue test follows real timers by polling, while the colour test renders the notice box to an
 * image and counts pixels.
 */
#include "support/test_registry.h"
#include "support/ui/dialog_type_metatype.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace {

// Counts pixels whose red, green and blue each differ from the target by at most 11; alpha is
// ignored. For a target red of 239, values from 228 to 250 match. The margin lets slightly blended
// pixels count, yet is far smaller than the gap between the four notice colours.
int noticePixelsNear(const QImage &image, QRgb colour)
{
    const QColor target = QColor::fromRgb(colour);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - target.red()) < 12 && qAbs(c.green() - target.green()) < 12
                && qAbs(c.blue() - target.blue()) < 12)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestQivSnackBar : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void init()
    {
        m_window = showHostWindow();
        QVERIFY(m_window);
    }

    // Runs after each test, also after one that has already reset the window, where a second reset
    // does nothing.
    void cleanup() { m_window.reset(); }

    void noticesQueueInOrder()
    {
        QivSnackBar::show(m_window.get(), "Pertama", QivDialogType::success);
        QivSnackBar *area = QivSnackBar::forWindow(m_window.get());
        QVERIFY(area);
        QCOMPARE(area->displayDuration(), 3000);
        QivSnackBar::show(m_window.get(), "Kedua", QivDialogType::error);
        QivSnackBar::show(m_window.get(), "Ketiga", QivDialogType::warning);

        // A later notice replaces nothing: the first stays until its time is up.
        QCOMPARE(area->current()->message, QStringLiteral("Pertama"));
        // The notice on display is not part of the count: three were shown, one is current and two
        // wait.
        QCOMPARE(area->pendingCount(), 2);
        QVERIFY(area->isVisible());
        QCOMPARE(area->noticeBox()->findChild<QLabel *>("messageLabel")->text(), QStringLiteral("Pertama"));
        // QRect::bottom() is top + height - 1, so an area that ends flush with a window 600 high
        // reports 599.
        QVERIFY2(area->geometry().bottom() == m_window->height() - 1, "the notice sits at the bottom");

        // Each notice must still show when a loaded run next looks at it.
        area->setDisplayDuration(1000);
        // Polling can meet a moment with no current notice, so the optional is tested before it is
        // read; the empty string then just counts as not there yet.
        QTRY_COMPARE(area->current() ? area->current()->message : QString(), QStringLiteral("Kedua"));
        QCOMPARE(area->noticeBox()->findChild<QLabel *>("messageLabel")->text(), QStringLiteral("Kedua"));
        QTRY_COMPARE(area->current() ? area->current()->message : QString(), QStringLiteral("Ketiga"));
        QTRY_VERIFY(!area->current().has_value());
        QVERIFY(!area->isVisible());
        QCOMPARE(area->pendingCount(), 0);

        // One area per window, reused after it went quiet.
        QivSnackBar::show(m_window.get(), "Keempat", QivDialogType::info);
        QCOMPARE(QivSnackBar::forWindow(m_window.get()), area);
        QVERIFY(area->isVisible());
    }

    void noticeColours_data()
    {
        QTest::addColumn<QivDialogType>("type");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("error red") << QivDialogType::error << QRgb(0xFFEF4444);
        QTest::newRow("warning amber") << QivDialogType::warning << QRgb(0xFFF59E0B);
        QTest::newRow("success green") << QivDialogType::success << QRgb(0xFF10B981);
        QTest::newRow("info blue") << QivDialogType::info << QRgb(0xFF3B82F6);
    }

    void noticeColours()
    {
        QFETCH(QivDialogType, type);
        QFETCH(QRgb, colour);
        QivSnackBar::show(m_window.get(), "Catatan dihapus", type);
        QivSnackBar *area = QivSnackBar::forWindow(m_window.get());
        QVERIFY(area && area->isVisible());
        QCOMPARE(area->current()->type, type);
        QCOMPARE(area->noticeBox()->findChild<QLabel *>("messageLabel")->text(), QStringLiteral("Catatan dihapus"));
        // The box is rendered straight to an image, so the check does not depend on what else is
        // on the screen.
        const QImage image = area->noticeBox()->grab().toImage();
        QVERIFY(!image.isNull());
        // The dark slate box, the icon in the kind's colour, and no other kind's colour.
        QVERIFY(noticePixelsNear(image, 0xFF1E293B) > image.width() * image.height() / 2);
        // The icon covers only a small part of the box, so a low count is enough here, while the
        // slate background has to fill more than half.
        QVERIFY(noticePixelsNear(image, colour) > 20);
        // The closest two of these colours still differ by 55 in one channel, so a tolerance of 11
        // cannot mistake one for another and zero is a fair demand.
        for (QRgb other : { QRgb(0xFFEF4444), QRgb(0xFFF59E0B), QRgb(0xFF10B981), QRgb(0xFF3B82F6) }) {
            if (other != colour)
                QCOMPARE(noticePixelsNear(image, other), 0);
        }
    }

    void noContextWithoutWindowIsDropped()
    {
        // Nothing to show it on: no crash and nothing created.
        m_window.reset();
        const auto areas = [] {
            int count = 0;
            for (QWidget *widget : QApplication::allWidgets())
                count += qobject_cast<QivSnackBar *>(widget) ? 1 : 0;
            return count;
        };
        // Counted after the host window is gone and compared with a second count, so an area that
        // belongs to some other window would not upset the result.
        const int before = areas();
        QivSnackBar::show(nullptr, "Catatan dihapus", QivDialogType::success);
        QCOMPARE(areas(), before);
        QCOMPARE(QivSnackBar::forWindow(nullptr), nullptr);
    }
};

QIV_TEST_CLASS(TestQivSnackBar)
#include "tst_qiv_snack_bar.moc"
