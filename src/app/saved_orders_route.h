#pragma once

class QivApp;
class SavedOrdersScreen;

// Builds the held-orders page with the services of the app root. The
// selling screen pushes what it answers and reloads when it is gone.
class SavedOrdersRoute
{
public:
    SavedOrdersRoute() = delete;

    static SavedOrdersScreen *build(QivApp &app);
};
