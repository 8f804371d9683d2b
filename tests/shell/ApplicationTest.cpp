// Nothing thrown by a slot or an event handler crosses the event loop.
#include "common/FailureLog.h"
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

TEST(Application, ADatabaseFailureShowsItsCauseAndLogsTheStatement)
{
    test::ScriptedInteraction ui;
    QStringList logged;
    FailureLog::setWriter([&](const QString &detail) {
        logged << detail;
        throw VeskError(QStringLiteral("log cheio")); // a log that fails hides nothing
    });
    EXPECT_FALSE(VeskApplication::deliver(
        []() -> bool { throw DbError(QStringLiteral("Não há espaço em disco para gravar no banco de dados."),
                                     QStringLiteral("database or disk is full [UPDATE TPD_PEDIDO SET PED_STATUS = ?]")); },
        ui));
    FailureLog::setWriter({});
    EXPECT_EQ(ui.errors, QStringList{QStringLiteral(
                             "A operação não foi concluída: Não há espaço em disco para gravar no banco de dados.")});
    EXPECT_EQ(logged, QStringList{QStringLiteral("database or disk is full [UPDATE TPD_PEDIDO SET PED_STATUS = ?]")});
}
