#pragma once

#include "app/navigation.h"

class FunctionPage;
class QWidget;

// Makes the page a function button opens. Functions whose screens are not built yet get an empty page
// with their panel caption.
FunctionPage* createPage(const navigation::Function& function, QWidget* parent);
