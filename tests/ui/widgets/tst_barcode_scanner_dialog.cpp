/*
 * Tests barcode reading in two halves: the decoder, fed with pictures rendered on the spot, and
 * the scanner dialog, which takes either typed text or detected codes. Some dialog tests show the
 * dialog without blocking and poke it directly. Others call the blocking scan() and have to queue
 * a ModalDriver action beforehand, since nothing after scan() runs until the dialog closes. An
 * empty optional means that no answer was given.
 */
#include "features/settings/qr_code_image.h"
#include "models/login_qr_payload.h"
#include "support/test_registry.h"
#include "ui/widgets/barcode_image_decoder.h"
#include "ui/widgets/barcode_scanner_dialog.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

class TestBarcodeScannerDialog : public QObject
{
    Q_OBJECT

private:
    // Parent of the dialogs under test; rebuilt for each test function and each data row.
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void init()
    {
        m_window = showHostWindow();
        QVERIFY(m_window);
    }

    void cleanup() { m_window.reset(); }

    void decodesGeneratedQrCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("margin");

        QTest::newRow("login payload at screen size") << LoginQrPayload::encode("pair-7f3a9c") << 220 << 10;
        // 120 characters need a denser code than the short payload above, so each module gets
        // fewer pixels.
        QTest::newRow("long token, small picture")
            << LoginQrPayload::encode(QString(120, QLatin1Char('k'))) << 300 << 12;
        QTest::newRow("product barcode text") << "8991234567890" << 160 << 16;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Kopi Susu Gula Aren ☕") << 240 << 10;
    }

    void decodesGeneratedQrCode()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(int, margin);
        const QImage code = QrCodeImage::render(text, size, margin);
        QVERIFY(!code.isNull());
        QCOMPARE(code.size(), QSize(size, size));
        // Transparent background: the quiet zone must stay clear.
        QCOMPARE(qAlpha(code.pixel(1, 1)), 0);
        // The list must hold exactly one entry, so a code reported twice would fail too.
        QCOMPARE(BarcodeImageDecoder::decode(code), QStringList { text });

        // Off the UI thread, from a camera-like frame: the code on a grey
        // wall, smaller than the picture.
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(QColor(200, 200, 200));
        {
            QPainter painter(&frame);
            // The code's background is transparent, so it needs white beneath it to keep its quiet
            // zone on the grey. The patch is 40 pixels larger than the code and starts 20 pixels
            // before it, leaving 20 on each side. For the largest row, 300, it ends at 440 by 420,
            // still inside the 640 by 480 frame.
            painter.fillRect(QRect(100, 80, size + 40, size + 40), Qt::white);
            painter.drawImage(120, 100, code);
        }
        QFuture<QStringList> future = BarcodeImageDecoder::decodeAsync(frame);
        // Blocks this thread until the result is there, without running its event loop.
        future.waitForFinished();
        QCOMPARE(future.result(), QStringList { text });
    }

    void imagesWithoutCodeGiveNothing()
    {
        // A null image and a valid but empty one are separate cases; both must give an empty list.
        QVERIFY(BarcodeImageDecoder::decode(QImage()).isEmpty());
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(BarcodeImageDecoder::decode(blank).isEmpty());
    }

    void typedEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        // Optional, so that "no answer" stays distinct from an empty string.
        QTest::addColumn<std::optional<QString>>("expected");

        QTest::newRow("Cari returns it trimmed")
            << "  8991234567890 " << false << std::optional<QString>("8991234567890");
        QTest::newRow("Enter returns it trimmed") << " abc " << true << std::optional<QString>("abc");
        QTest::newRow("blanks do nothing") << "   " << false << std::optional<QString>();
        QTest::newRow("empty does nothing") << "" << true << std::optional<QString>();
    }

    void typedEntry()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(std::optional<QString>, expected);

        BarcodeScannerDialog dialog(m_window.get(), BarcodeScannerDialog::Options { false });
        dialog.show();
        auto *field = dialog.findChild<QLineEdit *>("manualField");
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("Atau ketik barcode manual..."));
        field->setText(typed);
        if (byEnter)
            QTest::keyClick(field, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>("searchButton"), Qt::LeftButton);
        // "  8991234567890 " must come back without its blanks and close the dialog. Three blanks
        // trim to nothing, so there is no answer and the dialog stays open for another try.
        QCOMPARE(dialog.answer(), expected);
        QCOMPARE(dialog.isVisible(), !expected.has_value());
    }

    void withoutCameraTheTypedEntryStillWorks()
    {
        // The test machine has no camera, so the real dialog takes this path as a till without one would.
        ModalDriver::onNext<BarcodeScannerDialog>([](BarcodeScannerDialog *dialog) {
            // A failing QVERIFY or QCOMPARE in here leaves only this lambda, not the test. The
            // dialog is then still open, and the driver's three-second timer rejects it so that
            // scan() can return.
            auto *area = dialog->findChild<QStackedWidget *>("cameraArea");
            QVERIFY(area);
            QCOMPARE(area->currentWidget()->objectName(), QStringLiteral("cameraFailure"));
            QCOMPARE(
                dialog->findChild<QLabel *>("cameraFailureText")->text(), QStringLiteral("Gagal mengakses kamera."));
            QTest::keyClicks(dialog->findChild<QLineEdit *>("manualField"), "ABC-1");
            QTest::mouseClick(dialog->findChild<QPushButton *>("searchButton"), Qt::LeftButton);
        });
        // The text can only have come from the queued action, so this comparison also proves that
        // the action ran.
        QCOMPARE(BarcodeScannerDialog::scan(m_window.get()), std::optional<QString>("ABC-1"));
    }

    void closingGivesNothing()
    {
        // The returned flag matters here: an empty answer alone would not show that the close
        // button was what ended the dialog.
        auto ran = ModalDriver::onNext<BarcodeScannerDialog>([](BarcodeScannerDialog *dialog) {
            dialog->findChild<QLineEdit *>("manualField")->setText("typed but not sent");
            QTest::mouseClick(dialog->findChild<QToolButton *>("closeButton"), Qt::LeftButton);
        });
        QCOMPARE(BarcodeScannerDialog::scan(m_window.get(), BarcodeScannerDialog::Options { false }), std::nullopt);
        QVERIFY(*ran);
    }

    void onlyTheFirstUsableDetectionCounts()
    {
        // Detections are handed straight to onDetect(), so neither a camera nor a picture is
        // involved.
        BarcodeScannerDialog dialog(m_window.get(), BarcodeScannerDialog::Options { false });
        dialog.show();
        // Has to listen before the first detection, or an early finish would go uncounted.
        QSignalSpy finished(&dialog, &QDialog::finished);

        dialog.onDetect({});
        // Only the first entry of a frame is considered: it is empty here, so the usable second
        // one is not taken in its place.
        dialog.onDetect({ QString(), QStringLiteral("second code of the frame") });
        QVERIFY(!dialog.hasScanned());
        QVERIFY(dialog.isVisible());

        // Taken exactly as read, blanks and all; a later frame changes nothing.
        dialog.onDetect({ QStringLiteral(" 8991234567890 "), QStringLiteral("other") });
        dialog.onDetect({ QStringLiteral("too late") });
        QVERIFY(dialog.hasScanned());
        // Unlike typed text, a detected code keeps its surrounding blanks.
        QCOMPARE(dialog.answer(), std::optional<QString>(" 8991234567890 "));
        // One signal for two usable frames shows that the late one did not finish the dialog
        // again.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QIV_TEST_CLASS(TestBarcodeScannerDialog)
#include "tst_barcode_scanner_dialog.moc"
