#include "dicom_client/default_service_provider.h"

#include "dicom_client/object_block.h"

namespace Ko::Dicom {

namespace {

class DefaultServiceProvider final : public Impl::ObjectBlock<DefaultServiceProvider, Services::IServiceProvider> {
public:
    DefaultServiceProvider(Net::IEndpoint* endpoint, ICredentials* credentials)
        : m_credentials(credentials), m_endpoint(endpoint)
    {
    }

    HRESULT GetCredentials(ICredentials** out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_credentials.Get();
        if (*out)
            (*out)->AddRef();
        return S_OK;
    }

    HRESULT GetEndpoint(Net::IEndpoint** out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_endpoint.Get();
        if (*out)
            (*out)->AddRef();
        return S_OK;
    }

    HRESULT AcceptAssociation(IAssociation* incoming) override
    {
        if (!incoming)
            return E_POINTER;
        AssociationData response;
        if (FAILED(incoming->GetResponse(response.ReleaseAndGetAddressOf())) || !response)
            return E_POINTER;
        for (UINT i = 0; i < response->GetPresentationContextCount(); ++i) {
            PresentationContext context;
            if (FAILED(response->GetPresentationContext(i, context.ReleaseAndGetAddressOf())) || !context)
                continue;
            // Accepting a context the library refused would overturn its
            // refusal: only the ones still open take the first syntax.
            if (context->GetResult() == 0)
                context->AcceptTransferSyntax(0);
        }
        response->SetAccepted();
        return incoming->Accept();
    }

private:
    Handle<ICredentials> m_credentials;
    Handle<Net::IEndpoint> m_endpoint;
};

}  // namespace

Handle<Services::IServiceProvider> CreateDefaultServiceProvider(Net::IEndpoint* endpoint, ICredentials* credentials)
{
    return DefaultServiceProvider::Create(endpoint, credentials);
}

}  // namespace Ko::Dicom
