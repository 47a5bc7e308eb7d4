// The records of the maker's ordering service (Pyrelle): the order record a
// project keeps, the order the ordering step sends, the price list the service
// answers with and the order status it reports.
#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// What was ordered for the project and the state of the order as last reported.
// Copied by value; saved with the project.
struct PyrelleData {
    int orderType = -1;   // -1: no order
    QString orderName;
    QString tubes;
    QString orderID;      // empty: no placed order
    int flag = 0;
    QString orderStatus;  // the service's state text, e.g. "State 3"; empty: unknown
    float price = 0.0f;
    QString priceUnit;

    // True for the record of a project without an order (every field as constructed).
    bool isEmpty() const
    {
        return orderType == -1 && orderName.isEmpty() && tubes.isEmpty() && orderID.isEmpty() && flag == 0 &&
               orderStatus.isEmpty() && price == 0.0f && priceUnit.isEmpty();
    }
};

// One article line of an order.
struct PyrelleArticle {
    QString code;
    QString kind;
    int quantity = 0;
};

// The order the ordering step fills and hands to the pre-order and order requests.
struct PyrelleOrderData {
    int revisionFlag = 0;
    QString orderId;
    int workType = 0;     // the project's appliance scheme
    int solutionId = 0;   // the chosen solution of the price list
    QString caseName;
    QList<PyrelleArticle> articles;
    QList<PyrelleArticle> tubes;
};

// One priced solution of the pre-order reply.
struct PyrelleSolution {
    int solutionId = 0;
    QString description;
    double totalPrice = 0.0;
};

// The price list of the last successful pre-order reply.
struct PyrellePrices {
    QString currency;
    QList<PyrelleSolution> solutions;   // in the order of the reply
    QMap<QString, double> tubePrices;   // tube code -> price

    void clear()
    {
        currency.clear();
        solutions.clear();
        tubePrices.clear();
    }
};

// The service's answer to an order-status request. Only the order state text is
// read by the design document; the other fields travel with the reply. The order
// ids are kept as the service's text (a numeric id as its decimal digits).
struct PyrelleOrderStatus {
    QString orderId;
    QString previewOrderCode;
    QString orderDate;
    bool revision = false;
    int revisedOrderId = -1;
    QString caseName;
    QString orderState;   // e.g. "State 1"
    QString stateDate;
    QString orderUrl;
    double totalPrice = 0.0;
    QString structure;
    QString structureDescription;
    QString modelUrl;
    QString structureUrl;
};

Q_DECLARE_METATYPE(PyrelleData)
Q_DECLARE_METATYPE(PyrelleOrderStatus)
