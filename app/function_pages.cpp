#include "app/function_pages.h"

#include "widgets/function_page.h"

FunctionPage* createPage(const navigation::Function& function, QWidget* parent)
{
    return new FunctionPage(function.page, function.caption, parent);
}
