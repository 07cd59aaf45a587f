#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

TEST(ScriptedPrompt, AnswersInOrderAndRecordsTheUnexpected)
{
    ScriptedPrompt script;
    // Each text need only occur within the prompt: "Zapisać" matches "Zapisać mapę?", and "Skala"
    // matches the label "Skala:", not the title "Mapa".
    script.ExpectYesNo(QStringLiteral("Zapisać"), true)
        .ExpectYesNoCancel(QStringLiteral("zmiany"), UserPrompt::Answer::No)
        .ExpectInput(QStringLiteral("Skala"), QStringLiteral("1000"));
    ScopedPrompt scope(script);

    EXPECT_TRUE(Prompt().AskYesNo(QStringLiteral("Zapisać mapę?")));
    EXPECT_EQ(Prompt().AskYesNoCancel(QStringLiteral("Zapisać zmiany?")), UserPrompt::Answer::No);
    QString value = QStringLiteral("500");
    EXPECT_TRUE(Prompt().InputQuery(QStringLiteral("Mapa"), QStringLiteral("Skala:"), value));
    EXPECT_EQ(value, QStringLiteral("1000"));
    EXPECT_TRUE(script.Failures().isEmpty());
    EXPECT_TRUE(script.Done());

    // Past the script: answered No, and recorded.
    EXPECT_FALSE(Prompt().AskYesNo(QStringLiteral("Usunąć?")));
    ASSERT_EQ(script.Failures().size(), 1);
    EXPECT_TRUE(script.Failures().first().contains(QStringLiteral("Usunąć?")));
}

TEST(ScriptedPrompt, WrongKindOrTextIsAFailureAndKeepsTheStep)
{
    ScriptedPrompt script;
    script.ExpectMessage(QStringLiteral("Błąd"));
    ScopedPrompt scope(script);

    // A question where a message was expected.
    EXPECT_EQ(Prompt().AskYesNoCancel(QStringLiteral("Błąd?")), UserPrompt::Answer::Cancel);
    // A message with other text.
    ShowMessage(QStringLiteral("Gotowe"));
    // Neither mismatch used up the expected message, so the error shown next can still match it.
    EXPECT_EQ(script.Failures().size(), 2);
    EXPECT_FALSE(script.Done());
    ShowError(QStringLiteral("Błąd podczas zapisu"));
    EXPECT_TRUE(script.Done());
    // Shown() counts the two mismatched prompts as well as the matching one.
    EXPECT_EQ(script.Shown().size(), 3);
}

TEST(ScriptedPrompt, ScopeRestoresThePreviousPrompt)
{
    UserPrompt* before = &Prompt();
    {
        ScriptedPrompt script;
        ScopedPrompt scope(script);
        EXPECT_EQ(&Prompt(), &script);
    }
    EXPECT_EQ(&Prompt(), before);
}
