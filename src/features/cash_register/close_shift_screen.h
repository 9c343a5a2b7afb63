#pragma once

#include "services/shifts/closing_figures.h"
#include "services/shifts/shift_closing.h"
#include "ui/widgets/qiv_dialog_type.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AuthProvider;
class OutletInfo;
class PinNumpadInput;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SyncProgressIndicatorOverlay;
class SyncProgressNotifier;
class TextController;

// Where a cashier ends the shift: the shift's figures, the blind count when
// the outlet asks for one, the PIN of the employee who opened the shift,
// the print options and the close itself. The dialog form sits in the
// shell's close-shift dialog and reports finished() once the shift is
// closed; the full page is the shell's own view while a counted amount is
// pending, and the shell hands over to the sign-in once the shift is gone.
class CloseShiftScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        AuthProvider *auth = nullptr;
        const OutletInfo *outlet = nullptr;
        ShiftClosing *closing = nullptr;
        // The background download's card of the full page; none when null.
        SyncProgressNotifier *syncProgress = nullptr;
        // The question that makes a blind count final; the shared message
        // dialog unless a test answers it. True: confirmed.
        std::function<std::optional<bool>(QWidget *context, const QString &title, const QString &message,
            QivDialogType type, const QString &confirmLabel, const std::optional<QString> &cancelLabel)>
            ask;
    };

    static constexpr int kDialogMaxWidth = 900;
    static constexpr qreal kDialogMaxHeight = 0.85;

    CloseShiftScreen(bool dialogForm, Collaborators collaborators, QWidget *parent = nullptr);
    ~CloseShiftScreen() override;

    bool isDialogForm() const { return m_dialogForm; }
    // The dialog's card: as tall as its content, at most 85 % of the window.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !m_dialogForm && QWidget::hasHeightForWidth(); }

Q_SIGNALS:
    void finished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> load();
    void promptCashCount();
    QCoro::Task<> verifyPin();
    QCoro::Task<> doCloseShift();
    void refresh();
    QWidget *buildConfirmPanel(QWidget *parent);
    QWidget *buildFiguresPanel(QWidget *parent);
    void placeOverlays();
    bool figuresShown() const;
    bool wide() const;

    bool m_dialogForm;
    Collaborators m_with;
    bool m_ready = false;

    bool m_isLoading = true;
    bool m_loaded = false;
    QString m_loadError;
    ClosingFigures m_figures;
    bool m_countReady = false;
    std::optional<double> m_countedCash;
    // The blind count as last typed, until it is confirmed.
    QString m_countTyped;
    TextController *m_pin = nullptr;
    QString m_pinError;
    bool m_pinVerified = false;
    bool m_isClosing = false;
    QString m_closeError;
    ShiftClosing::PrintOptions m_print;
    bool m_builtWide = false;

    QVBoxLayout *m_outer = nullptr;
    QPointer<QWidget> m_content;
    QPointer<PinNumpadInput> m_pad;
    QWidget *m_closingCard = nullptr;
    SyncProgressIndicatorOverlay *m_syncOverlay = nullptr;
};
