#ifndef FAKENETWORKING_H
#define FAKENETWORKING_H

#include <functional>

#include "KpNetworking.h"

// Stands in for the order server: each refresh answers the set result and may run an action
// first (for example rewriting a master-data file as the download would).
class FakeNetworking : public KpNetworking
{
    Q_OBJECT

public:
    explicit FakeNetworking(bool answer, std::function<void()> action = {})
        : myAnswer(answer), myAction(std::move(action)) {}

    bool updateProductList() override { return answer(); }
    bool updateCountryList() override { return answer(); }
    bool updateStoreList() override { return answer(); }
    bool updateCreditCardList() override { return answer(); }
    bool updateDeliveryMethods() override { return answer(); }
    bool updateGroupSetList() override { return answer(); }

    int calls = 0;

private:
    bool answer()
    {
        ++calls;
        if (myAnswer && myAction)
            myAction();
        return myAnswer;
    }

    bool myAnswer;
    std::function<void()> myAction;
};

#endif // FAKENETWORKING_H
