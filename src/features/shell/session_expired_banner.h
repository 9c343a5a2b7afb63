#pragma once

#include <QWidget>

// The red strip shown while the cloud has refused this device's session.
class SessionExpiredBanner : public QWidget
{
    Q_OBJECT

public:
    explicit SessionExpiredBanner(QWidget *parent = nullptr);

Q_SIGNALS:
    void logoutRequested();
};
