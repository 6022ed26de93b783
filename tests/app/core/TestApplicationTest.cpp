// The test application that later tests rely on: scripted answers are used in order and a
// question nobody scripted fails the test; the unsaved-changes prompt follows its script.
#include "tests/support/app/TestApplication.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "document/model/Document.h"

namespace marqo {
namespace {

using testing::TestApplication;

TEST(TestApplication, AnswersFileQuestionsFromItsScriptInOrderAndFailsAnUnscriptedOne) {
    TestApplication app;
    app.tabFiles = {std::filesystem::path("a.gp5"), std::nullopt};
    EXPECT_EQ(app.askTabFile(), std::filesystem::path("a.gp5"));
    EXPECT_EQ(app.askTabFile(), std::nullopt);
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(app.askTabFile(), std::nullopt), "unscripted question askTabFile");
    app.saveAsFiles = {std::filesystem::path("b.svd")};
    EXPECT_EQ(app.askSaveAsFile(L"Song"), std::filesystem::path("b.svd"));
    EXPECT_EQ(app.saveAsProposals, std::vector<std::wstring>{L"Song"});
}

TEST(TestApplication, AsksAboutUnsavedChangesOnlyForAModifiedDocument) {
    TestApplication app;
    int runs = 0;
    app.runAfterDocSaved([&] { ++runs; });  // no document
    auto document = Document::create();
    app.documents.findOrAdd(document);
    app.runAfterDocSaved([&] { ++runs; });  // not modified
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(app.unsavedPrompts, 0);
    document->version = 2;
    app.unsavedAnswers = {TestApplication::UnsavedAnswer::Drop};
    app.runAfterDocSaved([&] { ++runs; });
    EXPECT_EQ(runs, 3);
    EXPECT_NONFATAL_FAILURE(app.runAfterDocSaved([&] { ++runs; }), "unscripted unsaved-changes prompt");
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(app.unsavedPrompts, 2);
}

}  // namespace
}  // namespace marqo
