/*
 * Runs the purchase dialogue and exits with its status.
 */
#include "dialogue/dialogue.h"

int main() { return dialogue::runPurchaseDialogue(); }
