/*
 * Shows a modal card with a live camera picture and a text field, and returns the first code
 * obtained from either. Frames from the video widget's sink go through onFrame() to a worker
 * thread, and the result comes back through m_decoding to onDetect(); typed text goes through
 * submitManual(). Both ends store m_answer before closing the dialog, and scan() reads it once
 * exec() returns. Without a usable camera the picture is replaced by a notice and typing still
 * works.
 */
#include "ui/widgets/barcode_scanner_dialog.h"

#include "ui/widgets/barcode_image_decoder.h"
#include "ui/widgets/keypad_card.h"
#include "ui/widgets/login_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace {
constexpr int kCardWidth = 400;
constexpr int kCardHeight = 500;
} // namespace

BarcodeScannerDialog::BarcodeScannerDialog(QWidget *context) : BarcodeScannerDialog(context, Options {})
{ }

BarcodeScannerDialog::BarcodeScannerDialog(QWidget *context, Options options)
    : QivModalBarrier(context), m_options(options)
{
    setObjectName(QStringLiteral("barcodeScannerDialog"));
    KeypadCard built = KeypadCard::build(this, QStringLiteral("barcodeScannerCard"),
        QStringLiteral("Scan Barcode / QR"), true, std::nullopt, Qt::AlignCenter);
    built.card->setFixedHeight(kCardHeight);

    buildCameraArea(built.card);
    // The stretch gives the camera area the height that the hint and the entry row leave free in
    // the fixed-height card.
    built.column->addWidget(m_cameraArea, 1);

    auto *hint = new QLabel(QStringLiteral("Arahkan kamera ke barcode produk"), built.card);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QivTheme::secondaryTextStyle());
    built.column->addWidget(hint);

    auto *row = new QHBoxLayout;
    m_manualField = new QLineEdit(built.card);
    m_manualField->setObjectName(QStringLiteral("manualField"));
    m_manualField->setPlaceholderText(QStringLiteral("Atau ketik barcode manual..."));
    m_manualField->setMinimumHeight(40);
    connect(m_manualField, &QLineEdit::returnPressed, this, &BarcodeScannerDialog::submitManual);
    row->addWidget(m_manualField, 1);
    auto *search = new QPushButton(QStringLiteral("Cari"), built.card);
    search->setObjectName(QStringLiteral("searchButton"));
    search->setMinimumHeight(40);
    // A dialog's push buttons are auto-default, so Enter in the field could click this one as well
    // as emit returnPressed, submitting twice.
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, &BarcodeScannerDialog::submitManual);
    row->addWidget(search);
    built.column->addLayout(row);

    setMaxCardWidth(kCardWidth);
    setCard(built.card);

    if (m_options.useCamera)
        startCamera();
    else
        showCameraFailure();
    // A typing till must not have to tap the field first.
    m_manualField->setFocus();
}

BarcodeScannerDialog::~BarcodeScannerDialog()
{
    // Covers closing without a scan. A decode still running works on its own copy of the image and
    // does not touch the dialog.
    stopCamera();
}

void BarcodeScannerDialog::buildCameraArea(QWidget *parent)
{
    m_cameraArea = new QStackedWidget(parent);
    m_cameraArea->setObjectName(QStringLiteral("cameraArea"));
    m_cameraArea->setStyleSheet(
        QivTheme::css(QStringLiteral("#cameraArea { background: @inkDeep; border-radius: 12px; }")));

    // This page must be added first and the failure page second, because showCameraFailure()
    // selects its page by index.
    m_videoWidget = new QVideoWidget(m_cameraArea);
    m_videoWidget->setObjectName(QStringLiteral("cameraView"));
    // The picture is cropped to fill the area, while onFrame() gets the whole frame, so a code
    // just outside the visible part can still be read.
    m_videoWidget->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    m_cameraArea->addWidget(m_videoWidget);

    auto *failure = new QWidget(m_cameraArea);
    failure->setObjectName(QStringLiteral("cameraFailure"));
    failure->setStyleSheet(
        QStringLiteral("#cameraFailure { background: %1; border-radius: 12px; }").arg(QivTheme::inputFill().name()));
    auto *column = new QVBoxLayout(failure);
    column->addStretch(1);
    auto *icon = new QLabel(failure);
    icon->setPixmap(LoginIcons::pixmap(LoginIcons::Shape::Camera, QivTheme::textFaint(), 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Gagal mengakses kamera."), failure);
    text->setObjectName(QStringLiteral("cameraFailureText"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QivTheme::secondaryTextStyle());
    column->addWidget(text);
    column->addStretch(1);
    m_cameraArea->addWidget(failure);
}

void BarcodeScannerDialog::startCamera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // A till with no camera is a normal case: no session or camera is created, cameraActive()
    // stays false and only typing is offered.
    if (device.isNull()) {
        QIV_DEBUG("Scanner") << "Tidak ada kamera; hanya input manual";
        showCameraFailure();
        return;
    }
    // The session does not own the camera set on it, so the dialog holds both and stopCamera()
    // releases both.
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &message) {
        QIV_WARN("Scanner") << "Kamera gagal: " + message;
        stopCamera();
        showCameraFailure();
    });
    m_session->setCamera(m_camera.get());
    m_session->setVideoOutput(m_videoWidget);
    // Taps the sink the preview already draws from, so one video output serves both display and
    // decoding.
    connect(m_videoWidget->videoSink(), &QVideoSink::videoFrameChanged, this, &BarcodeScannerDialog::onFrame);
    // The watcher belongs to the dialog's thread, so onDetect() runs there and may touch widgets
    // although the decoding ran elsewhere.
    connect(
        &m_decoding, &QFutureWatcher<QStringList>::finished, this, [this] { onDetect(m_decoding.future().result()); });
    m_cameraArea->setCurrentWidget(m_videoWidget);
    m_camera->start();
}

void BarcodeScannerDialog::showCameraFailure()
{
    m_cameraArea->setCurrentIndex(1);
}

void BarcodeScannerDialog::stopCamera()
{
    // Makes repeated calls harmless: after a detection has stopped the camera, the destructor's
    // call returns here.
    if (!m_camera)
        return;
    m_camera->stop();
    // Cuts the sink's connections to the dialog, so frames still held by the video widget no
    // longer start a decode.
    if (m_videoWidget && m_videoWidget->videoSink())
        disconnect(m_videoWidget->videoSink(), nullptr, this, nullptr);
    // The session goes first, while the camera it refers to still exists. Resetting m_camera is
    // what turns cameraActive() false.
    m_session.reset();
    m_camera.reset();
}

void BarcodeScannerDialog::onFrame(const QVideoFrame &frame)
{
    // One frame at a time: frames that arrive while the last one is being
    // read are dropped rather than queued behind it.
    if (m_hasScanned || m_decoding.isRunning() || !frame.isValid())
        return;
    // This conversion runs on the dialog's thread; only the search for codes moves to the worker.
    // A frame that cannot be converted is skipped and the next one gets its turn.
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    m_decoding.setFuture(BarcodeImageDecoder::decodeAsync(image));
}

void BarcodeScannerDialog::onDetect(const QStringList &codes)
{
    // An empty result just leaves the dialog open, and the next frame starts a new decode. Only
    // the first code is examined: a result of "" followed by "123" is ignored as a whole.
    if (m_hasScanned || codes.isEmpty() || codes.first().isEmpty())
        return;
    // Set before the camera stops and the dialog closes, so a late frame or result cannot replace
    // the answer.
    m_hasScanned = true;
    stopCamera();
    m_answer = codes.first();
    done(QDialog::Accepted);
}

void BarcodeScannerDialog::submitManual()
{
    // " 8991 " is submitted as "8991", while blanks alone leave the dialog open. m_hasScanned is
    // not set here: it marks camera detections only.
    const QString typed = m_manualField->text().trimmed();
    if (typed.isEmpty())
        return;
    m_answer = typed;
    done(QDialog::Accepted);
}

std::optional<QString> BarcodeScannerDialog::scan(QWidget *context)
{
    return scan(context, Options {});
}

std::optional<QString> BarcodeScannerDialog::scan(QWidget *context, Options options)
{
    // exec() runs a nested event loop in which the dialog can be destroyed, for instance along
    // with its parent. The QPointer then turns null, and the caller gets no code instead of a
    // dangling pointer.
    QPointer<BarcodeScannerDialog> dialog = new BarcodeScannerDialog(context, options);
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    // Copied out before the dialog is deleted; it is empty when the dialog was closed without a
    // code.
    const std::optional<QString> answer = dialog->answer();
    delete dialog.data();
    return answer;
}
