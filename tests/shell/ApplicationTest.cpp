// Nothing thrown by a slot or an event handler crosses the event loop.
#include "common/VeskError.h"
#include "shell/VeskApplication.h"
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace vesk;

TEST(Application, AFailureOutOfADeliveryIsShownAndTheProgramGoesOn)
{
    test::ScriptedInteraction ui;
    EXPECT_TRUE(VeskApplication::deliver([] { return true; }, ui));
    EXPECT_FALSE(VeskApplication::deliver([]() -> bool { throw std::bad_alloc(); }, ui));
    EXPECT_FALSE(VeskApplication::deliver([]() -> bool { throw VeskError(QStringLiteral("Pedido bloqueado")); }, ui));
    EXPECT_FALSE(VeskApplication::deliver([]() -> bool { throw std::length_error("vector"); }, ui));
    EXPECT_EQ(ui.errors, QStringList({QStringLiteral("A operação não foi concluída: Memória insuficiente para concluir a operação."),
                                      QStringLiteral("A operação não foi concluída: Pedido bloqueado"),
                                      QStringLiteral("A operação não foi concluída: vector")}));
}
