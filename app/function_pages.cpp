#include "app/function_pages.h"

#include "members/member_consumption_page.h"
#include "members/members_page.h"
#include "widgets/function_page.h"

FunctionPage* createPage(const navigation::Function& function, QWidget* parent)
{
    using namespace Qt::StringLiterals;
    if (function.page == u"members"_s)
        return new MembersPage(parent);
    if (function.page == u"statmembers"_s)
        return new MemberConsumptionPage(parent);
    return new FunctionPage(function.page, function.caption, parent);
}
