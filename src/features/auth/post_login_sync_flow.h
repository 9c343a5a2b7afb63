#pragma once

#include "features/auth/post_login_sync_actions.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// The steps of the download after a sign-in and the way they run: in order,
// each announced with its caption and share done, a failing one logged and
// skipped. The background phase outlives the screen that starts it and only
// writes the app-wide progress value.
class PostLoginSyncFlow
{
public:
    struct Step
    {
        QString caption;
        PostLoginSyncActions::Step action;
    };
    using Report = std::function<void(const QString &caption, double progress)>;

    PostLoginSyncFlow() = delete;

    static QCoro::Task<void> runLabeledSteps(QList<Step> steps, Report report);

    // Outlet switch: the wipe first (`wipe` decides what it does), then
    // settings and employees; the employee form has the last two only.
    static QList<Step> screenSteps(
        bool isOutletSwitch, const PostLoginSyncActions &actions, PostLoginSyncActions::Step wipe);
    static QList<Step> backgroundSteps(bool isOutletSwitch, const PostLoginSyncActions &actions);

    // Runs the background steps, starts the retention clean-up and always
    // ends on the idle progress value.
    static QCoro::Task<void> runBackgroundSync(bool isOutletSwitch, PostLoginSyncActions actions);
};
