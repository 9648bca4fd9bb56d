/*
 * Makes a tagged picture button on a cell and wires its touch-up-inside tap to a callback.
 */
#include "orders/CellButton.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Image.h"

Button *addCellButton(View *cell, int tag, const QString &imageName, std::function<void(Button *)> onTap)
{
    auto *button = new Button(ButtonType::Custom);
    button->setTag(tag);
    button->setBackgroundImage_forState(Image::imageNamed(imageName), ControlState::Normal);
    // The sender here is always this button, so casting it back to Button holds.
    button->addAction(ControlEvent::TouchUpInside,
                      [onTap = std::move(onTap)](Control *sender) { onTap(static_cast<Button *>(sender)); });
    cell->addSubview(button);
    return button;
}
