#pragma once
class QWidget;

// The forms draw white text on dark backgrounds, and the platform style draws
// the dot of a radio button and the tick of a check box in the text colour on
// a white well, where they cannot be seen. This darkens the well of every
// radio button and check box below root.
void showIndicatorsOnDark(QWidget *root);
