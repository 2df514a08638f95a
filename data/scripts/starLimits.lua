-- Points a level needs for one, two and three stars.
limits = { 1000, 2500, 4000 }
