#pragma once

#include "common/ActionResult.h"
#include "common/AppContext.h"
#include "common/Session.h"
#include "masterdata/EditRights.h"

// What the shop owes is an administrator's to see: an operator is told so and no screen
// opens. True when the session may open it.
inline bool administratorsOnly(const AppContext& ctx)
{
    if (ctx.session.isAdministrator())
        return true;
    inform(ctx.prompter, Notice::stop(noRightsText()));
    return false;
}
