/*
 * Tests the modal layer, the message dialog and the loading card shown on it, and the notice that
 * shares the dialog's types. Where QivDialog::show() waits for an answer, the gesture is
 * registered with ModalDriver first and runs while the call is waiting. The answer is an optional
 * bool: true for confirm, false for cancel, empty when the layer is dismissed. Other tests build
 * the card as a plain widget or open the layer without waiting, so that its size, focus, event
 * filter and lifetime can be looked at step by step.
 */
#include "support/test_registry.h"
#include "support/ui/dialog_type_metatype.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Searches all levels below the layer by object name and gives null when there is no such button,
// so a gesture may only ask for one its dialog has.
QPushButton *button(QWidget *layer, const char *name)
{
    return layer->findChild<QPushButton *>(QLatin1String(name));
}

// Black at 45 % over the window; a press outside the centred card.
void tapBarrier(QivModalBarrier *layer)
{
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
}

// Counts the window's events that reach the layer.
class WindowWatchingLayer : public QivModalBarrier
{
public:
    using QivModalBarrier::QivModalBarrier;
    // Counts from the layer's creation; a test that wants a fresh count sets it back to 0 itself.
    int windowEvents = 0;

protected:
    // The event is counted and then handed to the base class, whose result is returned, so the
    // layer behaves as it would without the counting.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget())
            ++windowEvents;
        return QivModalBarrier::eventFilter(watched, event);
    }
};

} // namespace

class TestQivDialog : public QObject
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

    void cleanup() { m_window.reset(); }

    void answerPerButton_data()
    {
        QTest::addColumn<QString>("cancelLabel");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 no answer

        QTest::newRow("single button confirms") << QString() << "confirm" << 1;
        // Dismissing is no answer even with a single button; it must not be taken for a refusal,
        // which would be 0.
        QTest::newRow("single button, tap outside") << QString() << "barrier" << -1;
        QTest::newRow("Hapus confirms") << "Batal"
                                        << "confirm" << 1;
        QTest::newRow("Batal refuses") << "Batal"
                                       << "cancel" << 0;
        QTest::newRow("tap outside gives nothing") << "Batal"
                                                   << "barrier" << -1;
        QTest::newRow("back key gives nothing") << "Batal"
                                                << "escape" << -1;
        // If the press on the card closed the layer, the result would be -1; the 0 can only come
        // from the cancel button pressed after it.
        QTest::newRow("tap on the card's body keeps it open") << "Batal"
                                                              << "card-then-cancel" << 0;
    }

    void answerPerButton()
    {
        QFETCH(QString, cancelLabel);
        QFETCH(QString, gesture);
        QFETCH(int, expected);

        // The table holds plain strings, so an empty label stands for "no cancel button" and
        // becomes an empty optional here.
        const std::optional<QString> cancel = cancelLabel.isEmpty() ? std::nullopt : std::optional(cancelLabel);
        const QString confirmLabel = cancel ? QStringLiteral("Hapus") : QStringLiteral("OK");
        auto ran = ModalDriver::onNext<QivModalBarrier>([gesture](QivModalBarrier *layer) {
            if (gesture == "confirm")
                QTest::mouseClick(button(layer, "confirmButton"), Qt::LeftButton);
            else if (gesture == "cancel")
                QTest::mouseClick(button(layer, "cancelButton"), Qt::LeftButton);
            else if (gesture == "barrier")
                tapBarrier(layer);
            else if (gesture == "escape")
                QTest::keyClick(layer, Qt::Key_Escape);
            else if (gesture == "card-then-cancel") {
                QTest::mouseClick(layer, Qt::LeftButton, {}, layer->cardTargetGeometry().center());
                // A failing QVERIFY returns from the lambda only; the failure is recorded, and the
                // code after show() still runs.
                QVERIFY(layer->isVisible());
                QTest::mouseClick(button(layer, "cancelButton"), Qt::LeftButton);
            }
        });
        // The one-button call leaves out both labels, so it goes through the default arguments.
        const std::optional<bool> answer = cancel
            ? QivDialog::show(m_window.get(), "Hapus Catatan?", "Catatan ini akan dihapus permanen.",
                QivDialogType::error, confirmLabel, cancel)
            : QivDialog::show(
                m_window.get(), "Berhasil", "Catatan pelanggan berhasil disimpan.", QivDialogType::success);
        // Checked before the answer, which means nothing if the gesture never ran.
        QVERIFY(*ran);
        // Folds the three outcomes into one number for the table: empty to -1, false to 0, true to
        // 1.
        QCOMPARE(answer.has_value() ? int(*answer) : -1, expected);
    }

    void buttonsLayout()
    {
        QivDialog single(QivDialogType::success, "Berhasil", "Tersimpan.");
        // The height is asked for this width, since the message wraps and the card's height
        // depends on it.
        single.resize(360, single.heightForWidth(360));
        single.show();
        // Without a cancel label the button must not exist at all, not merely be hidden.
        QVERIFY(single.findChild<QPushButton *>("cancelButton") == nullptr);
        QPushButton *ok = single.findChild<QPushButton *>("confirmButton");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // 360 less 24 on each side is 312; with 4 pixels of slack the button must be wider than
        // 308.
        QVERIFY2(ok->width() > 360 - 2 * 24 - 4, "one button spans the card");

        QivDialog twin(
            QivDialogType::warning, "Keluar Aplikasi?", "Yakin ingin keluar?", "Keluar", QStringLiteral("Batal"));
        twin.resize(360, twin.heightForWidth(360));
        twin.show();
        QPushButton *cancel = twin.findChild<QPushButton *>("cancelButton");
        QPushButton *confirm = twin.findChild<QPushButton *>("confirmButton");
        QCOMPARE(cancel->text(), QStringLiteral("Batal"));
        QCOMPARE(confirm->text(), QStringLiteral("Keluar"));
        QVERIFY(cancel->x() < confirm->x());
        QCOMPARE(cancel->width(), confirm->width());
    }

    void embeddedCardRunsItsActions()
    {
        // The card stands here without a layer, so the two callbacks are the only outcome. Confirm
        // is pressed first and cancel must still work after it, each running its own callback
        // once.
        int confirmed = 0, cancelled = 0;
        QivDialog card(
            QivDialogType::question, "Simpan?", "Perubahan akan disimpan.", "Simpan", QStringLiteral("Batal"),
            [&] { ++confirmed; }, [&] { ++cancelled; });
        card.show();
        QTest::mouseClick(card.findChild<QPushButton *>("confirmButton"), Qt::LeftButton);
        QTest::mouseClick(card.findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
        QCOMPARE(confirmed, 1);
        QCOMPARE(cancelled, 1);
    }

    void iconsPerKind_data()
    {
        QTest::addColumn<QivDialogType>("type");
        // QRgb is written as 0xAARRGGBB; the leading FF is full opacity, and rgba() compares it
        // too.
        QTest::addColumn<QRgb>("colour");
        // Dialog and notice have a column each because they may pick different icons for one type.
        // Both are ints, as the icon is read back from a widget property.
        QTest::addColumn<int>("dialogIcon");
        QTest::addColumn<int>("noticeIcon");
        using S = QivIcons::Shape;
        QTest::newRow("success") << QivDialogType::success << QRgb(0xFF10B981) << int(S::CheckCircleFilled)
                                 << int(S::CheckCircleFilled);
        QTest::newRow("error") << QivDialogType::error << QRgb(0xFFEF4444) << int(S::CrossCircleFilled)
                               << int(S::CrossCircleFilled);
        QTest::newRow("warning") << QivDialogType::warning << QRgb(0xFFF59E0B) << int(S::WarningTriangleOutlined)
                                 << int(S::WarningTriangleOutlined);
        QTest::newRow("info") << QivDialogType::info << QRgb(0xFF3B82F6) << int(S::InfoCircleFilled)
                              << int(S::InfoCircleFilled);
        QTest::newRow("confirm differs in the notice")
            << QivDialogType::confirm << QRgb(0xFF6D28D9) << int(S::QuestionCircleOutlined) << int(S::CheckMark);
        // Same colour as confirm, so only the icons tell the two types apart.
        QTest::newRow("question differs in the notice")
            << QivDialogType::question << QRgb(0xFF6D28D9) << int(S::QuestionMark) << int(S::QuestionCircleOutlined);
    }

    void iconsPerKind()
    {
        QFETCH(QivDialogType, type);
        QFETCH(QRgb, colour);
        QFETCH(int, dialogIcon);
        QFETCH(int, noticeIcon);

        QCOMPARE(qivDialogTypeLook(type).color.rgba(), colour);
        QivDialog card(type, "Judul", "Pesan");
        QCOMPARE(card.findChild<QLabel *>("iconLabel")->property("qivIcon").toInt(), dialogIcon);
        QPushButton *confirm = card.findChild<QPushButton *>("confirmButton");
        // name() gives the colour as #rrggbb in lower case without the alpha, such as #10b981, so
        // the search must ignore case.
        QVERIFY(confirm->styleSheet().contains(QColor::fromRgba(colour).name(), Qt::CaseInsensitive));

        QivSnackBar::show(m_window.get(), "Catatan dihapus", type);
        // The notice is looked up through its window, which is how code that did not create it can
        // reach it.
        QivSnackBar *area = QivSnackBar::forWindow(m_window.get());
        QVERIFY(area);
        QCOMPARE(area->noticeBox()->findChild<QLabel *>("iconLabel")->property("qivIcon").toInt(), noticeIcon);
    }

    // The dim backdrop is drawn inside the window: a translucent window of its
    // own is solid black where no compositor runs. Keys stay on the card.
    void backdropDimsTheWindowFromInside()
    {
        // This field holds the focus before the dialog opens. It is also the widget passed to
        // show(), so the layer has to find the window from a child, and the focus must return here
        // at the end.
        auto *behind = new QLineEdit(m_window.get());
        behind->setObjectName("behind");
        behind->show();
        behind->setFocus();
        QColor corner;
        QStringList focusPath;
        auto ran = ModalDriver::onNext<QivModalBarrier>([&](QivModalBarrier *layer) {
            QCOMPARE(layer->parentWidget(), m_window.get());
            QVERIFY(!layer->isWindow());
            QCOMPARE(layer->geometry(), m_window->rect());
            // The colour is read only after the entrance has ended, when the backdrop has its
            // final strength.
            QTRY_VERIFY(!layer->entranceRunning());
            // White under 45 % black comes to 255 * 0.55 = 140, inside the range of 80 to 200
            // checked below; solid black would be 0 and an undimmed window 255.
            corner = m_window->grab().toImage().pixelColor(2, 2);
            // Four Tabs are more than the card's two buttons, so a focus able to leave for the
            // field behind would get the chance to.
            for (int i = 0; i < 4; ++i) {
                // When the application has no focus widget, as with an inactive window, the key
                // goes to the layer. The window's own focusWidget() is read afterwards because it
                // is kept without activation.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : layer, Qt::Key_Tab);
                QWidget *focused = m_window->focusWidget();
                focusPath << (focused ? focused->objectName() : QString());
                QVERIFY2(focused && layer->isAncestorOf(focused), qPrintable(focusPath.join(',')));
            }
            QTest::mouseClick(button(layer, "cancelButton"), Qt::LeftButton);
        });
        const std::optional<bool> answer = QivDialog::show(
            behind, "Hapus catatan?", "Catatan akan dihapus.", QivDialogType::warning, "Hapus", "Batal");
        QVERIFY(*ran);
        QCOMPARE(answer, std::optional<bool>(false));
        // The window's light background shows through, dimmed, not black.
        QVERIFY2(corner.value() > 80 && corner.value() < 200, qPrintable(corner.name()));
        // The answered layer must be gone from the window's children, not just hidden, by the time
        // show() returns.
        QVERIFY(!m_window->findChild<QivModalBarrier *>());
        QCOMPARE(m_window->focusWidget(), behind);
    }

    // A window that is not shown cannot carry the layer (it would never be
    // seen or answered): the layer then stands as a window of its own.
    void layerOverAHiddenWindowStandsAlone()
    {
        // Never shown, unlike m_window, which serves as the opposite case below.
        QWidget hidden;
        hidden.resize(400, 300);
        QivModalBarrier alone(&hidden);
        QVERIFY(alone.isWindow());
        QivModalBarrier inside(m_window.get());
        QVERIFY(!inside.isWindow());
        QCOMPARE(inside.parentWidget(), m_window.get());
    }

    void loadingIgnoresEverythingButItsCaller()
    {
        // The guarded pointer turns null when the dialog is deleted, which the last check waits
        // for; a plain pointer would dangle there.
        QPointer<QivLoadingDialog> loading = QivDialog::showLoading(m_window.get(), "Menyimpan catatan...");
        QVERIFY(loading);
        QVERIFY(QTest::qWaitForWindowExposed(loading.data()));
        QCOMPARE(loading->findChild<QLabel *>("messageLabel")->text(), QStringLiteral("Menyimpan catatan..."));
        QCOMPARE(loading->parentWidget(), m_window.get());

        tapBarrier(loading);
        QTest::keyClick(loading, Qt::Key_Escape);
        loading->close();
        // Runs what is queued, so a close put off by the tap, the key or close() would have taken
        // effect before the check.
        QCoreApplication::processEvents();
        QVERIFY(loading && loading->isVisible());

        // finish() hides the layer at once but the object goes later, so its end is waited for in
        // the event loop.
        loading->finish();
        QVERIFY(!loading->isVisible());
        QTRY_VERIFY(loading.isNull());
    }

    // A closed layer waits for its deferred delete (or its owner) while the
    // window lives on; it must be out of the window's list of filters by
    // then, since Qt reads that list on the window's every event, also while
    // the window deletes its children.
    void closedLayerNoLongerWatchesTheWindow()
    {
        // Owned by the window as its child, but deleted by hand further down, before the window
        // goes.
        auto *layer = new WindowWatchingLayer(m_window.get());
        layer->open();
        m_window->resize(m_window->width() + 10, m_window->height());
        // Shows that the filter works while the layer is open; without this the 0 after closing
        // would prove nothing.
        QTRY_VERIFY(layer->windowEvents > 0);
        QCOMPARE(layer->geometry(), m_window->rect());

        layer->done(QDialog::Accepted);
        // Reset after done(), since closing can itself send events to the window that are not
        // meant here.
        layer->windowEvents = 0;
        m_window->resize(m_window->width() + 10, m_window->height());
        QEvent ping(QEvent::User);
        // sendEvent() runs the filters before it returns, so at least one event is certain to have
        // passed when the count is read.
        QCoreApplication::sendEvent(m_window.get(), &ping);
        QCOMPARE(layer->windowEvents, 0);

        // Opening the same layer again must put the filter back, which shows in the layer
        // following the new size.
        layer->open();
        m_window->resize(m_window->width() + 10, m_window->height());
        QTRY_COMPARE(layer->geometry(), m_window->rect());
        // Deleted while open this time. The event sent next walks the window's filters, which must
        // no longer hold the dead layer.
        delete layer;
        QCoreApplication::sendEvent(m_window.get(), &ping);
    }

    void loadingCardKeepsItsMarginOnANarrowWindow()
    {
        m_window->resize(300, 500);
        QPointer<QivLoadingDialog> loading = QivDialog::showLoading(m_window.get(), "Menyimpan catatan...");
        QVERIFY(QTest::qWaitForWindowExposed(loading.data()));
        // With 60 pixels kept on each side of 300, the card has at most 180. right() is the last
        // pixel inside, hence the - 1: a card from 60 to 239 leaves 300 - 239 - 1 = 60.
        const QRect card = loading->card()->geometry();
        QVERIFY2(card.left() >= 60 && loading->width() - card.right() - 1 >= 60,
            qPrintable(QStringLiteral("card %1..%2 in %3").arg(card.left()).arg(card.right()).arg(loading->width())));
        loading->finish();
    }
};

QIV_TEST_CLASS(TestQivDialog)
#include "tst_qiv_dialog.moc"
