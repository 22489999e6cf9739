#!/usr/bin/python3
"""Fills a Vantro database with a store a keyboard walk can go through.

Used by scripts/a11y-walk: the application has made the file (and its tables)
once; this adds the owner's saved sign-in, so the next start opens the shell
without the service, and 160 products, 42 invoices and a few rows of every
other list. Nothing here is queued for the service.

    a11y_seed.py DATABASE
"""

import datetime
import sqlite3
import sys

STORE = "walk-store"
WALK_IN = "1c973630a00311eb9497f785aa161222"  # the walk-in customer's ID


def created(days_ago=0):
    moment = datetime.datetime.now() - datetime.timedelta(days=days_ago)
    return moment.strftime("%B %-d, %Y %-I:%M %p")


def day(days_ago=0):
    return (datetime.date.today() - datetime.timedelta(days=days_ago)).isoformat()


def insert(db, table, row):
    columns = ", ".join(row)
    marks = ", ".join("?" for _ in row)
    db.execute(f"INSERT INTO {table} ({columns}) VALUES ({marks})", list(row.values()))


def seed(db):
    insert(db, "stores", {
        "storeID": STORE, "storeName": "Corner Shop", "currency": "$",
        "address": "12 Market Street", "country": "United States", "state": "Ohio",
        "city": "Columbus", "zipCode": "43004", "mobile": "+1 555 0100",
        "owner": "Ada Owner", "email": "owner@example.com", "invoiceFooter": "Thank you",
        "usePaypal": 0, "usePaystack": 0, "createdAt": created(400), "updatedAt": created(400),
    })
    insert(db, "login", {"userType": "store", "userID": STORE, "jwt": ""})

    categories = ["Drinks", "Bakery", "Dairy", "Household"]
    for i, name in enumerate(categories):
        insert(db, "categories", {
            "categoryID": f"cat{i}", "storeID": STORE, "category": name, "image": "",
            "employeeID": STORE, "createdAt": created(300), "updatedAt": created(300),
        })
    for i, (name, text) in enumerate([("Piece", "One item"), ("Kilogram", "By weight"),
                                      ("Litre", "By volume")]):
        insert(db, "units", {
            "unitID": f"unit{i}", "storeID": STORE, "unit": name, "description": text,
            "status": "Active", "employeeID": STORE, "createdAt": created(300),
        })
    for i in range(160):
        stock = 3 if i % 17 == 0 else 40 + i
        insert(db, "products", {
            "productID": f"prod{i:03d}", "storeID": STORE,
            "productName": f"Item {i + 1:03d}", "categoryID": f"cat{i % len(categories)}",
            "description": f"Item {i + 1:03d} of the walk", "alertQuantity": 5,
            "barcode": f"4000{i:05d}", "employeeID": STORE, "image": "",
            "oldItemsLeft": stock, "itemsLeft": stock, "unit": "Piece", "itemsSelected": 0,
            "costPrice": f"{2 + i % 9}.0", "sellingPrice": f"{4 + i % 9}.0", "tax": "0",
            "expiryDate": day(-5) if i % 23 == 0 else "2999-01-01", "views": i % 7,
            "createdAt": created(200), "updatedAt": created(200),
        })
    customers = ["Ada Lovelace", "Ben Okri", "Chen Wei", "Dara Singh", "Eve Moss",
                 "Femi Ade", "Gita Rao", "Hugo Lind", "Ines Paz", "Jon Berg", "Kim Ito",
                 "Lea Roth"]
    for i, name in enumerate(customers):
        insert(db, "customers", {
            "customerID": f"cust{i}", "storeID": STORE, "employeeID": STORE, "name": name,
            "mobile": f"+1 555 01{i:02d}", "gender": "Female" if i % 2 else "Male",
            "email": f"c{i}@example.com", "address": f"{i + 1} High Street",
            "createdAt": created(100), "totalSpent": f"{100 + 10 * i}.0",
            "debt": "5.0" if i % 3 == 0 else "0.0", "updatedAt": created(100),
        })
    for i in range(42):
        customer = i % 4
        named = customer != 0
        number = f"CS{i:04d}X"
        amount, paid = 4 + i % 9, (4 + i % 9) if i % 5 else 2
        insert(db, "invoices", {
            "invoiceID": f"inv{i:03d}", "storeID": STORE, "employeeID": STORE,
            "genInvoiceID": number, "amount": f"{amount}.0", "totalPaid": f"{paid}.0",
            "balanceLeft": f"{amount - paid}.0", "note": "",
            "customerName": customers[customer] if named else "Walking Customer",
            "customerID": f"cust{customer}" if named else WALK_IN,
            "dateRecord": day(i % 6), "seen": 1, "delivered": 0, "dispatched": 0, "paid": 0,
            "createdAt": created(i % 6),
        })
        insert(db, "invoice_products", {
            "invoiceProductID": f"inv{i:03d}-0", "invoiceID": f"inv{i:03d}", "storeID": STORE,
            "productID": f"prod{i % 160:03d}", "productName": f"Item {i % 160 + 1:03d}",
            "sellingPrice": f"{amount}.0", "tax": "0", "categoryID": f"cat{i % 4}",
            "genInvoiceID": number, "costPrice": f"{amount - 2}.0", "dateRecord": day(i % 6),
            "itemsSelected": "1", "createdAt": created(i % 6),
        })
    suppliers = ["Acme Foods", "Baker Brothers", "Coastal Dairy", "Delta Goods", "Eastside Ltd"]
    for i, name in enumerate(suppliers):
        insert(db, "suppliers", {
            "supplierID": f"sup{i}", "employeeID": STORE, "storeID": STORE, "supplier": name,
            "mobile": f"+1 555 02{i:02d}", "email": f"s{i}@example.com",
            "address": f"{i + 4} Dock Road", "createdAt": created(250), "updatedAt": created(250),
        })
    for i in range(24):
        gen = f"pgen{i:03d}"
        total, paid = 20 + i, 20 + i if i % 3 else 10
        insert(db, "purchases", {
            "purchaseID": f"pur{i:03d}", "storeID": STORE, "supplierID": f"sup{i % 5}",
            "employeeID": STORE, "invoiceID": f"SUP-{1000 + i}", "date": day(i),
            "total": f"{total}.0", "genID": gen, "due": f"{total - paid}.0", "file": "",
            "amountPaid": f"{paid}.0", "note": "", "dateRecord": day(i),
            "createdAt": created(i), "updatedAt": created(i),
        })
        insert(db, "purchase_products", {
            "ppID": f"pp{i:03d}", "storeID": STORE, "genID": gen,
            "productID": f"prod{i:03d}", "available": "0", "quantity": "10",
            "costPrice": f"{2 + i % 9}.0", "sellingPrice": f"{4 + i % 9}.0", "tax": "0",
            "amountPaid": f"{paid}.0",
        })
    for i, name in enumerate(["Sam Clerk", "Tia Till", "Uma Stock"]):
        insert(db, "employees", {
            "employeeID": f"emp{i}", "employee": name, "storeID": STORE, "password": "",
            "mobile": f"+1 555 03{i:02d}", "gender": "Female", "email": f"e{i}@example.com",
            "address": f"{i + 7} Side Lane", "profileImage": "", "lastLogin": created(i),
            "supplierPerm": 1, "invoicePerm": 1, "purchasePerm": i % 2, "productPerm": 1,
            "customerPerm": 1, "categoryPerm": 0, "employeePerm": 0, "backupPerm": 0,
            "storePerm": 0, "createdAt": created(90), "updatedAt": created(90),
        })


def main_with(path):
    db = sqlite3.connect(path)
    with db:
        seed(db)
    db.close()


if __name__ == "__main__":
    main_with(sys.argv[1])
