"""The dialogue's texts as its user must see them, for every suite.

Written out here, apart from the program's own, so that a slip in either
fails the tests. A line break is "\n" as the program writes it on POSIX.
"""

MENU = "\n[1] Chair to be purchased\n[2] Bookshelf to be purchased\n"
WRONG = "\nYou have entered a wrong number"
CONTINUE = "\nDo you wish to continue yes/no :"

DIMENSIONS = "\nEnter dimensions in inches"
LENGTH = "\nEnter length :"
WIDTH = "Enter width :"
HEIGHT = "Enter height :"
QUANTITY = "\nEnter quantity :"
COLOUR = "\nEnter the desired colour :"
CHAIR_PRICE = "Enter the price :"
SHELVES = "\nEnter the no. of shelves :"
BOOKSHELF_PRICE = "\nEnter the price :"

# Every prompt of an order, as they come when the answers are typed ahead.
CHAIR_ASKED = DIMENSIONS + LENGTH + WIDTH + HEIGHT + QUANTITY + COLOUR + CHAIR_PRICE
BOOKSHELF_ASKED = DIMENSIONS + LENGTH + WIDTH + HEIGHT + QUANTITY + SHELVES + BOOKSHELF_PRICE

TOTAL = "\nThe total price to be paid is :"


def furniture_shown(length, width, height, quantity):
    return (f"\nThe length is :{length}\nThe wiidth is :{width}\nThe height is :{height}"
            f"\nThe quantity is :{quantity}")


def chair_shown(length, width, height, quantity, colour, price):
    return (furniture_shown(length, width, height, quantity)
            + f"\nThe colour is :{colour}\nThe price is :{price}{TOTAL}{quantity * price}")


def bookshelf_shown(length, width, height, quantity, shelves, price):
    return (furniture_shown(length, width, height, quantity)
            + f"\nThe no. of shelves are :{shelves}\nThe price is : {price}{TOTAL}{quantity * price}")


# The orders most tests type: a chair of 10 by 20 by 30, four of them, red, at
# 25; two bookshelves of 1 by 2 by 3 with five shelves at 40.
CHAIR_SHOWN = chair_shown(10, 20, 30, 4, "red", 25)
BOOKSHELF_SHOWN = bookshelf_shown(1, 2, 3, 2, 5, 40)
