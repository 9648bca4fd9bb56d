// The invitation screen and the More tab only log how a text message ended; one wording.
#pragma once

#include "platform/services/MessageComposeViewController.h"

void logMessageComposeResult(MessageComposeResult result);
