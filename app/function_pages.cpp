#include "app/function_pages.h"

#include "goods/goods_page.h"
#include "goods/special_price_page.h"
#include "members/gifts_page.h"
#include "members/member_consumption_page.h"
#include "members/members_page.h"
#include "members/topup_page.h"
#include "pos/records_page.h"
#include "pos/return_page.h"
#include "pos/sale_page.h"
#include "widgets/function_page.h"

FunctionPage* createPage(const navigation::Function& function, QWidget* parent)
{
    using namespace Qt::StringLiterals;
    if (function.page == u"members"_s)
        return new MembersPage(parent);
    if (function.page == u"statmembers"_s)
        return new MemberConsumptionPage(parent);
    if (function.page == u"gifts"_s)
        return new GiftsPage(parent);
    if (function.page == u"topup"_s)
        return new TopUpPage(parent);
    if (function.page == u"goods"_s)
        return new GoodsPage(parent);
    if (function.page == u"special"_s)
        return new SpecialPricePage(parent);
    if (function.page == u"sale"_s)
        return new SalePage(parent);
    if (function.page == u"return"_s)
        return new ReturnPage(parent);
    if (function.page == u"records"_s)
        return new RecordsPage(parent);
    return new FunctionPage(function.page, function.caption, parent);
}
