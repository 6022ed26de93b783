// One real file of each Guitar Pro format imports through the application: the document is set
// up with its four views, shown in the overview without the in-progress view, with "Overview"
// and its source stored as its values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/core/DocumentWrapper.h"
#include "document/model/Document.h"
#include "foundation/base/TextConversion.h"
#include "hud/Overview.h"
#include "library/InProgressView.h"
#include "tests/support/Corpus.h"
#include "tests/support/LogCapture.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;

class DocumentLifeCycleCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(DocumentLifeCycleCorpus, ImportsIntoTheOverviewWithItsValues) {
    SV_REQUIRE_CORPUS();
    const fs::path file = testing::corpusGpDir() / GetParam();
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    testing::LogCapture capture;
    testing::TestApplication app;
    const auto wrapper = app.importAndWait(file, std::chrono::seconds(30));
    ASSERT_TRUE(wrapper);
    const std::string uuid = wrapper->document->getUuid();
    EXPECT_EQ(app.context->config.getDocumentValue(uuid, "view").asString(), "Overview");
    EXPECT_EQ(app.context->config.getDocumentValue(uuid, "reimport").asString(),
              fromU8String(file.u8string()));
    EXPECT_TRUE(std::dynamic_pointer_cast<Overview>(app.currentView));
    EXPECT_EQ(app.currentView, wrapper->views[DocumentWrapper::kOverview]);
    EXPECT_TRUE(std::none_of(app.viewsSet.begin(), app.viewsSet.end(), [](const auto& view) {
        return std::dynamic_pointer_cast<InProgressView>(view) != nullptr;
    }));
    EXPECT_FALSE(wrapper->document->tracks.empty());
    // The views' scene steps run on the rendering queue without a failure.
    for (int i = 0; i < 20; ++i) app.pumpOnce();
    EXPECT_EQ(capture.countWithPrefix("Strumvane E: "), 0u);
}

// The first file of each format's folder: binary GP3, GP4 and GP5, the GPX container and the
// zipped GP format.
INSTANTIATE_TEST_SUITE_P(OneOfEachFormat, DocumentLifeCycleCorpus,
                         ::testing::Values("gp3/accentuations.gp3", "gp4/accentuations.gp4",
                                           "gp5/accentuations.gp5", "gp6/accentuations.gpx",
                                           "gp7/accentuations.gp"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return testing::corpusCaseName(info);
                         });

}  // namespace
}  // namespace marqo
