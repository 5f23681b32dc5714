// Zimble::web_client / zimble-web-client: a request template composed into its URL, with the logger
// linked in. Nothing is sent.
#include "web/client/ReactiveWebClient.h"
#include "web/loggers/WebClientLogger.h"

int main() {
    using namespace Kelvane::Web::Client;
    auto client = ReactiveWebClient::Create();
    client->SetLogger(std::make_shared<Integrations::Loggers::WebClientLogger>());
    const auto request =
        client->Get("http://127.0.0.1/items/:id")->ReplacePathParam("id", "7 8")->AddQueryParam("q", "a&b");
    return request->GetAbsUrl() == "http://127.0.0.1/items/7%208?q=a%26b" ? 0 : 1;
}
