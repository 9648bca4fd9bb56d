// The left bar item that the pushed order screens show instead of the standard back
// button: the 30 x 30 back picture, whose tap runs the screen's handleBackItem.
#pragma once

#include <functional>

class BarButtonItem;

BarButtonItem *makeOrdersBackBarItem(std::function<void()> handleBackItem);
