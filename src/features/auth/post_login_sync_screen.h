#pragma once

#include "features/auth/post_login_sync_actions.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>

class BrandLogo;
class QLabel;
class ThinProgressBar;

// The short waiting screen between a sign-in and the main shell. It loads
// the outlet settings and employees while shown, opens "/main" and leaves
// the longer downloads to a background phase that reports through the
// app-wide progress value. The outlet-switch form first makes room for the
// chosen outlet: it wipes the previous outlet's data only once nothing of it
// is still waiting for upload, and never for the outlet already loaded.
class PostLoginSyncScreen : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // Lets the operator see the finished bar before the shell opens.
        std::chrono::milliseconds settleDelay { 1500 };
    };

    PostLoginSyncScreen(bool isOutletSwitch, PostLoginSyncActions actions, QWidget *parent = nullptr);
    PostLoginSyncScreen(bool isOutletSwitch, PostLoginSyncActions actions, Options options, QWidget *parent = nullptr);

    bool isOutletSwitch() const { return m_isOutletSwitch; }
    QString stepLabel() const { return m_stepLabel; }
    double progress() const { return m_progress; }
    QString warning() const { return m_warning; }

    // Starts the screen phase once; showing the screen starts it too.
    void start();

Q_SIGNALS:
    void routeRequested(const QString &route);
    void progressReported(const QString &caption, double progress);
    void warningRaised(const QString &message);

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> runScreenPhase(QPointer<PostLoginSyncScreen> self, bool isOutletSwitch,
        PostLoginSyncActions actions, std::chrono::milliseconds settleDelay);
    void report(const QString &caption, double progress);
    void raiseWarning(const QString &message);

    bool m_isOutletSwitch;
    PostLoginSyncActions m_actions;
    Options m_options;
    bool m_started = false;
    QString m_stepLabel;
    double m_progress = 0.0;
    QString m_warning;

    BrandLogo *m_logo = nullptr;
    ThinProgressBar *m_bar = nullptr;
    QLabel *m_percentLabel = nullptr;
    QLabel *m_stepText = nullptr;
    QLabel *m_warningText = nullptr;
};
