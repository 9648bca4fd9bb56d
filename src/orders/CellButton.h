// The picture buttons the order lists put on their rows (position, call, cancel,
// evaluate): made once per cell, found again by tag, each tap handed the button itself.
#pragma once

#include <QString>
#include <functional>

class Button;
class View;

Button *addCellButton(View *cell, int tag, const QString &imageName, std::function<void(Button *)> onTap);
