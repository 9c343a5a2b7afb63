#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

// Answers a modal dialog that the code under test opens with exec(): waits
// until the dialog of type D is the active modal widget (or the topmost
// visible layer of type D inside a window), then runs `action` on it
// (clicks, key presses). A dialog still open a while after the action
// is rejected, so a failing test ends instead of hanging.
class ModalDriver
{
public:
    // Layers drawn inside a window are not windows, so they never become the
    // active modal widget; the last one in stacking order is on top.
    template <typename D> static D *topmost()
    {
        if (auto *modal = qobject_cast<D *>(QApplication::activeModalWidget()))
            return modal;
        D *top = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            for (D *layer : window->template findChildren<D *>()) {
                if (!layer->isWindow() && layer->isVisible())
                    top = layer;
            }
        }
        return top;
    }

    template <typename D> static std::shared_ptr<bool> onNext(std::function<void(D *)> action)
    {
        auto ran = std::make_shared<bool>(false);
        auto *poll = new QTimer;
        poll->setInterval(5);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, ran, ticks, action] {
            // Give up after a few seconds so a stray poll never answers a later test's dialog.
            if (++*ticks > 1000) {
                poll->stop();
                poll->deleteLater();
                return;
            }
            D *dialog = topmost<D>();
            if (!dialog || !dialog->isVisible())
                return;
            // Buttons only have their place once the card has grown to full size.
            if constexpr (requires { dialog->entranceRunning(); }) {
                if (dialog->entranceRunning())
                    return;
            }
            poll->stop();
            poll->deleteLater();
            *ran = true;
            QPointer<QDialog> guard = dialog;
            action(dialog);
            QTimer::singleShot(3000, [guard] {
                if (guard && guard->isVisible())
                    guard->done(QDialog::Rejected);
            });
        });
        poll->start();
        return ran;
    }
};
