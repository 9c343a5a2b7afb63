#pragma once

class QivApp;
class QWidget;

// The owner sign-in as the app root builds it: the root's state holders and
// its navigator for the two ways the screen hands over.
class OwnerLoginRoute
{
public:
    OwnerLoginRoute() = delete;

    static QWidget *create(QivApp &app);
};
