#pragma once

#include "ui/widgets/qiv_modal_barrier.h"

#include <QFutureWatcher>
#include <QStringList>

#include <memory>
#include <optional>

class QCamera;
class QLabel;
class QLineEdit;
class QMediaCaptureSession;
class QStackedWidget;
class QVideoFrame;
class QVideoWidget;

// The one dialog through which the till reads a barcode or QR code: the
// camera's live picture, decoded off the UI thread, and a field to type the
// code on tills without a usable camera. It returns the text and knows
// nothing of what it means; the opener interprets it.
class BarcodeScannerDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    struct Options
    {
        // False leaves the camera alone and shows the typed entry only.
        bool useCamera = true;
    };

    explicit BarcodeScannerDialog(QWidget *context);
    BarcodeScannerDialog(QWidget *context, Options options);
    ~BarcodeScannerDialog() override;

    // Modal over `context`'s window: the code, or nothing when closed without one.
    static std::optional<QString> scan(QWidget *context);
    static std::optional<QString> scan(QWidget *context, Options options);

    std::optional<QString> answer() const { return m_answer; }
    bool hasScanned() const { return m_hasScanned; }
    bool cameraActive() const { return m_camera != nullptr; }

    // The codes the camera found in one frame. Only the first usable
    // detection counts; its first code is returned exactly as read.
    void onDetect(const QStringList &codes);
    // The typed code, trimmed; nothing happens while it is blank.
    void submitManual();

private:
    void buildCameraArea(QWidget *parent);
    void startCamera();
    void showCameraFailure();
    void stopCamera();
    void onFrame(const QVideoFrame &frame);

    Options m_options;
    QStackedWidget *m_cameraArea = nullptr;
    QVideoWidget *m_videoWidget = nullptr;
    QLineEdit *m_manualField = nullptr;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QFutureWatcher<QStringList> m_decoding;
    bool m_hasScanned = false;
    std::optional<QString> m_answer;
};
