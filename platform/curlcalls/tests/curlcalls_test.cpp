// libcurl comes into the process with the first call, and its calls reach
// the library whole: options of every kind, information back, lists, URLs.
#include "platform/curlcalls/curlcalls.h"

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using testsupport::IsLoaded;

// libcurl may hand the body over in several pieces, so each is appended. Returning the full byte
// count tells it that everything was taken; another number would end the transfer with a write
// error.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Runs in a process of its own: another test may have loaded the library.
TEST(CurlInAFreshProcess, ComesWithTheFirstCallAndFetchesAFile)
{
    // Curl.LoadsWithTheFirstCall sets the variable for its child; in a plain run of the suite this
    // test is skipped.
    if (!std::getenv("QBX_CURL_CHILD"))
        GTEST_SKIP() << "runs as the child of Curl.LoadsWithTheFirstCall";
    // Must stand before the first curlcalls call, which is the one expected to load the library.
    ASSERT_FALSE(IsLoaded("libcurl.so"));
    ASSERT_EQ(curlcalls::global_init(CURL_GLOBAL_DEFAULT), CURLE_OK) << curlcalls::WhyNotLoaded();
    EXPECT_TRUE(IsLoaded("libcurl.so"));
    EXPECT_STREQ(curlcalls::WhyNotLoaded(), "");

    const std::string folder = testsupport::MakeTempFolder("curlcalls");
    const std::string path = folder + "/page.txt";
    testsupport::WriteFile(path, "fetched through the table\n");
    CURL* e = curlcalls::easy_init();
    ASSERT_NE(e, nullptr);
    std::string got;
    EXPECT_EQ(curlcalls::easy_setopt(e, CURLOPT_URL, ("file://" + path).c_str()), CURLE_OK);
    EXPECT_EQ(curlcalls::easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect), CURLE_OK);
    EXPECT_EQ(curlcalls::easy_setopt(e, CURLOPT_WRITEDATA, &got), CURLE_OK);
    // Skips the 8 bytes of "fetched " and leaves 18. libcurl reads a curl_off_t for a _LARGE
    // option and a long for CURLOPT_FILETIME, hence the cast here and the 1L below.
    EXPECT_EQ(curlcalls::easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(8)), CURLE_OK);
    EXPECT_EQ(curlcalls::easy_setopt(e, CURLOPT_FILETIME, 1L), CURLE_OK);
    ASSERT_EQ(curlcalls::easy_perform(e), CURLE_OK);
    EXPECT_EQ(got, "through the table\n");
    // Starts at -1 so that a call that stores nothing cannot pass. The count is of the bytes
    // transferred after the offset, 18 of the file's 26.
    curl_off_t size = -1;
    EXPECT_EQ(curlcalls::easy_getinfo(e, CURLINFO_SIZE_DOWNLOAD_T, &size), CURLE_OK);
    EXPECT_EQ(size, 18);
    // An option the library does not know is refused by the library.
    EXPECT_EQ(curlcalls::easy_setopt(e, static_cast<CURLoption>(9999), 1L), CURLE_UNKNOWN_OPTION);
    EXPECT_STREQ(curlcalls::easy_strerror(CURLE_UNKNOWN_OPTION), "An unknown option was passed in to libcurl");
    curlcalls::easy_cleanup(e);

    // Appending to null starts a list, and a later append returns the same head, so the second
    // header is at list->next.
    curl_slist* list = curlcalls::slist_append(nullptr, "X-One: 1");
    list = curlcalls::slist_append(list, "X-Two: 2");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->data, "X-Two: 2");
    curlcalls::slist_free_all(list);

    CURLU* u = curlcalls::url();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(curlcalls::url_set(u, CURLUPART_URL, "ftp://[::1]:2121/a/b.txt", 0), CURLUE_OK);
    // An IPv6 host comes back with its brackets, in a string that the library allocated and that
    // its own free must release.
    char* host = nullptr;
    EXPECT_EQ(curlcalls::url_get(u, CURLUPART_HOST, &host, 0), CURLUE_OK);
    EXPECT_STREQ(host, "[::1]");
    curlcalls::free(host);
    curlcalls::url_cleanup(u);
}

TEST(Curl, LoadsWithTheFirstCall)
{
    std::string output;
    const int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_CURL_CHILD=1", testsupport::SelfPath(),
                                            "--gtest_filter=CurlInAFreshProcess.*"},
                                           &output);
    EXPECT_EQ(rc, 0) << output;
    // Exit code 0 is not enough: a child that skipped its test would give it too, but would report
    // 0 tests passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
