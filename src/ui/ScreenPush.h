// How a screen opens another: pushed on its own stack, animated, with the bottom bar
// hidden. A screen with no stack to go to is deleted rather than left without an owner.
#pragma once

class ViewController;

void pushScreen(ViewController *from, ViewController *screen);
