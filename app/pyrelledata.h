// The order record of a project for the maker's ordering service (Pyrelle), and
// the order status that the service reports for an order.
#pragma once

#include <QMetaType>
#include <QString>

// What was ordered for the project and the state of the order as last reported.
// Copied by value; saved with the project.
struct PyrelleData {
    int orderType = -1;   // -1: no order
    QString orderName;
    QString tubes;
    QString orderID;
    int flag = 0;
    QString orderStatus;  // the service's state text, e.g. "State 3"; empty: unknown
    float price = 0.0f;
    QString priceUnit;
};

// The service's answer to an order-status request. Only the order state text is
// read by the design document; the other fields travel with the reply.
struct PyrelleOrderStatus {
    int orderId = 0;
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
